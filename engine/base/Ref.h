#pragma once

#include <new>

namespace engine {

// Intrusive reference count. A new object starts with one reference, owned by whoever created
// it; autorelease() hands that reference to the pool, which drops it at the end of the frame.
class Ref {
public:
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned referenceCount = 1;
};

// Two-phase creation: allocate without throwing, run init(args...), autorelease on success,
// delete and return nothing on failure.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object == nullptr) {
        return nullptr;
    }
    if (!object->init(static_cast<Args&&>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Release a pointer if set and clear it.
template <class T> void safeRelease(T*& object) {
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

} // namespace engine
