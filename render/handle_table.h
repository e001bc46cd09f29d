#pragma once
// Named tables of objects indexed by a small id, growing as slots are set. `CHandleTableBase`
// refers to objects it does not own; `CHandleTable` owns them: setting a slot deletes the object
// it held, and the table deletes every object when it goes.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class T>
class CHandleTableBase {
public:
    explicit CHandleTableBase(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    size_t Size() const { return slots_.size(); }
    // The object at index, or null for an empty slot or an index past the end.
    T* Get(size_t index) const { return index < slots_.size() ? slots_[index] : nullptr; }

    void SetSlot(size_t index, T* object) {
        if (index >= slots_.size()) slots_.resize(index + 1, nullptr);
        slots_[index] = object;
    }
    void ClearSlot(size_t index) {
        if (index < slots_.size()) slots_[index] = nullptr;
    }

private:
    std::string name_;
    std::vector<T*> slots_;
};

template <class T>
class CHandleTable {
public:
    explicit CHandleTable(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    size_t Size() const { return slots_.size(); }
    T* Get(size_t index) const { return index < slots_.size() ? slots_[index].get() : nullptr; }

    void SetSlot(size_t index, std::unique_ptr<T> object) {
        if (index >= slots_.size()) slots_.resize(index + 1);
        slots_[index] = std::move(object);
    }
    void ClearSlot(size_t index) {
        if (index < slots_.size()) slots_[index].reset();
    }
    void ClearAll() { slots_.clear(); }

private:
    std::string name_;
    std::vector<std::unique_ptr<T>> slots_;
};
