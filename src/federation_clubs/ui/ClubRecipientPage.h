#pragma once

#include "federation_clubs/InvoiceRecipient.h"

#include <QWidget>

#include <functional>

class QComboBox;

namespace qel {

class AppContext;
class FormBinding;

// The club form's sub-page "Post- / Rechnungsempfänger": where the federation's invoices to
// the club go (columns of the club row, saved with it). The box "Vorstandsmitglieder:" takes
// an active board member's address over, "Leer" empties the recipient so that invoices go to
// the club itself.
class ClubRecipientPage : public QWidget {
    Q_OBJECT
public:
    ClubRecipientPage(AppContext& context, FormBinding& club, std::function<int()> clubKey, QWidget* parent = nullptr);
    ~ClubRecipientPage() override;

    // Entering the sub-page fills the box and shows the entry of the current recipient;
    // leaving empties it.
    void enter();
    void leave();

    QComboBox* boardBox() const { return m_board; }

public slots:
    // The user chose entry `index` of the box.
    void chooseEntry(int index);

private:
    AppContext& m_context;
    FormBinding& m_club;
    std::function<int()> m_clubKey;
    QComboBox* m_board = nullptr;
    QVector<RecipientCandidate> m_candidates;
};

} // namespace qel
