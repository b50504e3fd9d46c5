// A growable FIFO over one power-of-two array: the message and input queues.
// Steady traffic allocates nothing; the array only grows.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace ws {

template <class T> class Ring {
  public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    T& front() { return buf_[head_]; }
    T& operator[](size_t i) { return buf_[(head_ + i) & (buf_.size() - 1)]; }

    void push_back(const T& value) {
        if (count_ == buf_.size()) grow();
        buf_[(head_ + count_) & (buf_.size() - 1)] = value;
        ++count_;
    }
    // A new last element, to be filled in place.
    T& push() {
        if (count_ == buf_.size()) grow();
        return buf_[(head_ + count_++) & (buf_.size() - 1)];
    }
    void pop_front() {
        head_ = (head_ + 1) & (buf_.size() - 1);
        --count_;
    }
    // Keeps the order of what stays.
    void erase(size_t index) {
        for (size_t i = index; i + 1 < count_; ++i) (*this)[i] = std::move((*this)[i + 1]);
        --count_;
    }
    template <class Pred> size_t remove_if(Pred pred) {
        size_t kept = 0;
        for (size_t i = 0; i < count_; ++i)
            if (!pred((*this)[i])) {
                if (kept != i) (*this)[kept] = std::move((*this)[i]);
                ++kept;
            }
        size_t removed = count_ - kept;
        count_ = kept;
        return removed;
    }
    void clear() { head_ = count_ = 0; }

  private:
    void grow() {
        std::vector<T> bigger(buf_.empty() ? 64 : buf_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = std::move((*this)[i]);
        buf_.swap(bigger);
        head_ = 0;
    }
    std::vector<T> buf_;
    size_t head_ = 0;
    size_t count_ = 0;
};

} // namespace ws
