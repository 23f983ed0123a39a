# report.html for the web site: the page with the scripts that read the browser's history.
#   cmake -DINPUT=report.html -DOUTPUT=site/report.html -P SiteReportPage.cmake
file(READ "${INPUT}" page)
string(REPLACE "<!--REKEN_SITE_SCRIPTS-->"
  "<script defer src=\"history-store.js\"></script>\n<script defer src=\"report.js\"></script>\n<script defer src=\"report-site.js\"></script>"
  page "${page}")
file(WRITE "${OUTPUT}" "${page}")
