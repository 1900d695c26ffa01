#pragma once

namespace crv415 {

// Makes the toolkit safe for threads that end before the program does (check's thread for
// the reference's workers); called first thing in main, before any regular expression is used.
// On Windows, Qt Core keeps each thread's stack for its regular expressions' JIT in a
// thread_local object with a destructor, and MinGW-w64 frees a thread's thread_local storage
// before it runs such destructors (GCC bug 80816): a thread that matched a regular expression
// read freed memory as it ended, and faulted inside Qt Core as often as not. The JIT is turned
// off there (QT_ENABLE_REGEXP_JIT=0, which the processes this one starts inherit): the
// matches are the same, made by PCRE's interpreter. Nothing is needed on Linux.
void PrepareToolkitForThreads();

} // namespace crv415
