#pragma once
// The auto-detection of the tab "Корректоры" ("Автоопределение"): the unit tells which
// correctors are attached to its connectors, and the table's type, serial number and
// version columns take its answer.

#include <stdexcept>

class QString;

namespace olmar {

class Connection;

// The detection answer ended before the line of a connector.
class EDetectAnswer : public std::runtime_error {
public:
    explicit EDetectAnswer(const QString &message);
};
struct CorrectorsValues;

// "CORRECTOR_DETECT", collected for up to 50 s with its progress lines echoed. With the port
// closed nothing is sent or logged. An answer without the lines of all three connectors
// fills the rows it has and then raises EDetectAnswer, which ends the operation.
void AutoDetect(Connection &connection, CorrectorsValues &tab);

} // namespace olmar
