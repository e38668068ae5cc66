#pragma once
// The one error type of the matrix class: a fixed message text, thrown by value.

#include <exception>

class MatrixException : public std::exception {
public:
    explicit MatrixException(const char* message) noexcept : message_(message) {}
    const char* Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_; }

    [[noreturn]] static void Raise(const char* message) { throw MatrixException(message); }

private:
    const char* message_;
};
