// Races that ThreadSanitizer reports inside the hand-over of a posted Qt event: Qt is not
// built with the sanitizer, so the lock under which the receiver's thread takes the event
// from the poster's is invisible to it. The event's own contents are published with an
// atomic (engine/pstrnotify.h); only the receiver's look at the event's type precedes it.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    return "race:QEvent::type\n";
}
