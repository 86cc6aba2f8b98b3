// An in-process stand-in for a heap that runs out: the test program that
// links exhausted_heap.cpp replaces the global operator new and delete with
// ones that can be told to refuse.
#pragma once

namespace testsupport {

// While it lives, the first `allowed` allocations through operator new (of
// every form) succeed and every later one fails: the throwing forms throw
// std::bad_alloc, the nothrow forms return null. The exception objects that
// carry failures are not allocated through operator new and still work.
class exhausted_heap {
  public:
    explicit exhausted_heap(long allowed);
    ~exhausted_heap();
    exhausted_heap(const exhausted_heap&) = delete;
    exhausted_heap& operator=(const exhausted_heap&) = delete;

    // Whether an allocation has been refused so far.
    bool refused() const;
};

} // namespace testsupport
