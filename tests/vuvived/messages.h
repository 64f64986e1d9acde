#pragma once
// Captures the plate library's messages (its error and information boxes) while a
// MessageCapture lives, so that a test can check what would have been shown.

#include "framework/obj.h"

#include <mutex>
#include <string>
#include <vector>

struct CapturedMessage {
    int kind;
    std::string caption;
    std::string text;
};

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<CapturedMessage> messages() const;
    std::vector<std::string> texts() const;
    void clear();

private:
    kvr::MessageSink previous_;
};
