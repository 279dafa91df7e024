// The C++20 coroutine names the routines use. A standard library that still keeps them in
// <experimental/coroutine> (libc++ 14, as in the browser toolchain) gets them under std:: here,
// so the routine code reads the same everywhere.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
