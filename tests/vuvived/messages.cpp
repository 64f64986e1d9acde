/*
 * Collects messages in one process-wide list while a capture object's function is installed as the
 * sink. Construction swaps the sink and then empties the list; destruction puts the previous sink
 * back, so nested captures must end in reverse order. A mutex guards the shared list, and readers
 * get copies of it.
 */
#include "messages.h"

namespace {

std::mutex capturedMutex;
std::vector<CapturedMessage> captured;

void capture(int kind, const char* caption, const char* text)
{
    std::lock_guard lock(capturedMutex);
    captured.push_back({kind, caption, text});
}

} // namespace

MessageCapture::MessageCapture() : previous_(kvr::setMessageSink(&capture))
{
    clear();
}

MessageCapture::~MessageCapture()
{
    kvr::setMessageSink(previous_);
}

std::vector<CapturedMessage> MessageCapture::messages() const
{
    std::lock_guard lock(capturedMutex);
    return captured;
}

std::vector<std::string> MessageCapture::texts() const
{
    std::vector<std::string> result;
    for (const CapturedMessage& m : messages())
        result.push_back(m.text);
    return result;
}

void MessageCapture::clear()
{
    std::lock_guard lock(capturedMutex);
    captured.clear();
}
