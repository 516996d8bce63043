#pragma once

#include <QString>

#include <utility>
#include <variant>

// An error as the window's handlers report it: a number and a description.
struct Failure {
    int number = 0;
    QString description;
};

// The result of a call that can fail: a value or the failure that took its place.
template <typename T> class Outcome {
public:
    Outcome(T value) : m_state(std::move(value)) {}
    Outcome(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    const Failure& failure() const { return std::get<Failure>(m_state); }

private:
    std::variant<T, Failure> m_state;
};
