#include "game/NativeEntry.h"

#include <new>

#include "engine/base/Log.h"
#include "game/RekenApp.h"

extern "C" void rekenNativeEntry(void*) {
    engine::androidLog(engine::ANDROID_LOG_DEBUG_LEVEL, "main",
                       "rekenNativeEntry: creating the application");
    // Lives for the whole process; the engine reaches it through Application::current().
    new (std::nothrow) RekenApp();
}
