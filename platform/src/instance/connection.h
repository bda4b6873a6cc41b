// One client connection to a running program: requests written and answers
// read without ever waiting past the connection's deadline.
#pragma once

#include <chrono>
#include <string>

#include "instance/protocol.h"

namespace platform::instance {

using Clock = std::chrono::steady_clock;

enum class ExchangeResult {
    Answered,  // answer holds a well-formed answer
    Closed,    // the program closed the connection (it is ending or gone)
    Late,      // no answer before the deadline
    Garbage,   // an answer that is not one
};

class Connection {
public:
    Connection(int fd, Clock::time_point deadline) : fd_(fd), deadline_(deadline) { }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    ExchangeResult exchange(const Request& request, Answer& answer);

private:
    bool waitFor(short events);

    int fd_;
    Clock::time_point deadline_;
    std::string input_;
};

}  // namespace platform::instance
