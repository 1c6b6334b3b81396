#pragma once

#include <QValidator>

namespace qel {

// The input rules of the transfer forms' fields, applied while the user types or pastes:
// capitals where banks want them, digits only in account numbers and bank codes, no blanks in
// IBAN and BIC, and at most the form's number of places.
class TransferInput : public QValidator {
public:
    enum class Kind {
        Text,      // any text
        Upper,     // any text, in capitals
        Digits,    // 0-9 only
        Iban,      // letters and digits in capitals, blanks dropped (pasted groups of four)
        Bic,       // letters and digits in capitals, blanks dropped
    };
    TransferInput(Kind kind, int places, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    Kind m_kind;
    int m_places;
};

} // namespace qel
