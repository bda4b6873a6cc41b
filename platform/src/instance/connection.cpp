/*
 * Carries one request and its answer over a non-blocking socket. The request line is sent in as
 * many pieces as the socket takes, then bytes are read until a whole line is buffered. Every wait
 * goes through waitFor, which polls only until the connection's single deadline.
 */
#include "instance/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::instance {

Connection::~Connection()
{
    if (fd_ >= 0) ::close(fd_);
}

bool Connection::waitFor(short events)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        // The deadline is shared by every exchange on this connection, so a later exchange gets
        // only the time earlier ones left over.
        if (left <= 0) return false;
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready > 0) return true;
        // A timeout (ready 0) or a signal loops back, and the recomputed time left ends the wait
        // once it reaches 0.
        if (ready < 0 && errno != EINTR) return false;
    }
}

ExchangeResult Connection::exchange(const Request& request, Answer& answer)
{
    const std::string line = FormatRequest(request);
    size_t done = 0;
    while (done < line.size()) {
        // MSG_NOSIGNAL turns a peer that already closed into an EPIPE error, handled as Closed,
        // instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitFor(POLLOUT)) return ExchangeResult::Late;
        } else {
            return ExchangeResult::Closed;
        }
    }
    for (;;) {
        const size_t end = input_.find('\n');
        if (end != std::string::npos) {
            answer = ParseAnswer(std::string_view(input_).substr(0, end));
            // Bytes after the newline stay in input_ for the next exchange.
            input_.erase(0, end + 1);
            return answer.kind == AnswerKind::Invalid ? ExchangeResult::Garbage : ExchangeResult::Answered;
        }
        // Checked before each read, so input_ stays below twice MaxLineLength.
        if (input_.size() >= MaxLineLength) return ExchangeResult::Garbage;
        char buffer[MaxLineLength];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            input_.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            return ExchangeResult::Closed;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!waitFor(POLLIN)) return ExchangeResult::Late;
        } else {
            return ExchangeResult::Closed;
        }
    }
}

}  // namespace platform::instance
