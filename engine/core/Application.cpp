/*
 * Tracks the current application and the GL context attributes in file-level variables, so the
 * host can reach both without holding an object.
 */
#include "engine/core/Application.h"

#include "engine/services/DeviceInfo.h"

namespace engine {

namespace {
Application* currentApplication = nullptr;
GLContextAttrs contextAttrs;
} // namespace

Application::Application() {
    currentApplication = this;
}

Application::~Application() {
    // A newer application may have taken over; destroying the older one must not clear it.
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::current() {
    return currentApplication;
}

bool Application::launch() {
    // Runs first so that attributes set in this hook are in place before the game's launch code.
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return contextAttrs;
}

std::string Application::getCurrentLanguageCode() const {
    return DeviceInfo::getInstance().getLanguageCode();
}

} // namespace engine
