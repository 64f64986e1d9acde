// Races that ThreadSanitizer reports inside the hand-over of a posted Qt event: Qt is not
// built with the sanitizer, so the lock under which the receiver's thread takes the event
// from the poster's is invisible to it. The event's own contents are published with an
// atomic (engine/pstrnotify.h); only the receiver's look at the event's type precedes it.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    return "race:QEvent::type\n";
}

// Qt's raster engine fills a tall rectangle (a scroll bar, a window's background) in
// slices on the threads of its global pool, which it hands the work and takes it back
// from under its own futex-based locks. Qt is not built with the sanitizer, so those locks
// are invisible to it, and the allocations, copies and frees the pool's threads make
// through the sanitizer's interceptors read as races with the main thread and with each
// other. Interceptors called from a library without the sanitizer's instrumentation are
// therefore not checked for races; every access our own code makes still is, and the
// locks Qt takes through the C library still order them.
extern "C" const char* __tsan_default_options();

extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
