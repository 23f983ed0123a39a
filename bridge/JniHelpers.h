#pragma once

// One synchronous call of a static void method of a Java class per invocation. The method name
// comes first, then the slash-separated class path, then the Java arguments. A class or method
// that cannot be found makes the call a no-op (the engine's lookup logs why).
class JniHelpers {
public:
    // Signature "()V".
    static void jniCommonVoidCall(const char* methodName, const char* classPath);
    // Signature "(Ljava/lang/String;)V"; `text` is NUL-terminated UTF-8.
    static void jniCommonVoidCall(const char* methodName, const char* classPath, const char* text);
    // Signature "(Ljava/lang/String;J)V"; `value` reaches Java as a sign-extended 64-bit long.
    static void jniCommonVoidCall(const char* methodName, const char* classPath, const char* text,
                                  long value);
};
