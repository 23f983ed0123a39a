#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// A value type holding shared references: every element is retained while it is in the vector.
// Copies share all elements; moves hand them over.
template <class T> class RefVector {
public:
    RefVector() = default;
    explicit RefVector(std::size_t capacity) { items.reserve(capacity); }
    RefVector(const RefVector& other) : items(other.items) { retainAll(); }
    RefVector(RefVector&& other) noexcept : items(std::move(other.items)) { other.items.clear(); }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            RefVector copy(other);
            swap(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            releaseAll();
            items = std::move(other.items);
            other.items.clear();
        }
        return *this;
    }
    ~RefVector() { releaseAll(); }

    void pushBack(T* object) {
        if (object == nullptr) {
            return;
        }
        object->retain();
        items.push_back(object);
    }
    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    // Null for an index past the end, so callers can check instead of crashing.
    T* at(std::size_t index) const { return index < items.size() ? items[index] : nullptr; }
    void swap(std::size_t a, std::size_t b) {
        if (a < items.size() && b < items.size()) {
            std::swap(items[a], items[b]);
        }
    }
    void swap(RefVector& other) noexcept { items.swap(other.items); }
    // Later elements move up one place, keeping their order.
    void erase(std::size_t index) {
        if (index >= items.size()) {
            return;
        }
        T* object = items[index];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    void replace(std::size_t index, T* object) {
        if (index >= items.size() || object == nullptr) {
            return;
        }
        object->retain();
        items[index]->release();
        items[index] = object;
    }
    void clear() { releaseAll(); }
    void reserve(std::size_t capacity) { items.reserve(capacity); }

    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    void retainAll() {
        for (T* object : items) {
            object->retain();
        }
    }
    void releaseAll() {
        std::vector<T*> old;
        old.swap(items);
        for (T* object : old) {
            object->release();
        }
    }

    std::vector<T*> items;
};

} // namespace engine
