/*
 * Two pick-list boxes over one place list, kept in two sorted copies. Entry i of the PLZ box is
 * m_byPlz[i], and entry i of the Ort box is m_byOrt[i]. That lets choosePlz, chooseOrt and
 * plzTyped map a list position straight to an OrtRow. bind must run first: until then m_binding is
 * null and every choice or typed code does nothing.
 */
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"

#include "foundation/widgets/controls/PickListBox.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/forms/LookupBoxLink.h"
#include "foundation/settings/Storage.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

#include <algorithm>

namespace qel {

TfrPLZ_Ort1::TfrPLZ_Ort1(QWidget* parent) : QWidget(parent), m_plzBox(makePickListBox(this, 300)), m_ortBox(makePickListBox(this, 300))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("PLZ:"), this), 0, 0);
    layout->addWidget(m_plzBox, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Ort:"), this), 0, 2);
    layout->addWidget(m_ortBox, 0, 3);
    layout->setColumnStretch(3, 1);
    connect(m_plzBox, &QComboBox::activated, this, &TfrPLZ_Ort1::choosePlz);
    connect(m_ortBox, &QComboBox::activated, this, &TfrPLZ_Ort1::chooseOrt);
}

TfrPLZ_Ort1::~TfrPLZ_Ort1() = default;

void TfrPLZ_Ort1::setPlaces(const QList<OrtRow>& places)
{
    // Places compare by German rules ignoring case; postal codes compare as plain strings, so
    // "01067" comes before "10115".
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_byPlz = places;
    // stable_sort keeps the input order of rows equal in both code and place.
    std::stable_sort(m_byPlz.begin(), m_byPlz.end(), [&](const OrtRow& a, const OrtRow& b) {
        return a.PLZ != b.PLZ ? a.PLZ < b.PLZ : collator.compare(a.ORT, b.ORT) < 0;
    });
    m_byOrt = places;
    std::stable_sort(m_byOrt.begin(), m_byOrt.end(), [&](const OrtRow& a, const OrtRow& b) {
        const int c = collator.compare(a.ORT, b.ORT);
        return c != 0 ? c < 0 : a.PLZ < b.PLZ;
    });
    QStringList plzEntries;
    plzEntries.reserve(m_byPlz.size());
    for (const OrtRow& r : m_byPlz)
        plzEntries << QStringLiteral("%1, %2").arg(r.PLZ, r.ORT);
    QStringList ortEntries;
    ortEntries.reserve(m_byOrt.size());
    for (const OrtRow& r : m_byOrt)
        ortEntries << QStringLiteral("%1, %2").arg(r.ORT, r.PLZ);
    setPickListEntries(m_plzBox, plzEntries);
    setPickListEntries(m_ortBox, ortEntries);
}

void TfrPLZ_Ort1::setPlaces(TDM& dm, const TStorage& vars)
{
    // The data module's list is loaded only while empty; a loaded list is reused by every frame.
    if (dm.CDOrte().isEmpty())
        dm.Load_PLZOrtList(vars);
    setPlaces(dm.CDOrte());
}

void TfrPLZ_Ort1::bind(FormBinding& binding, const QString& plzField, const QString& ortField)
{
    m_binding = &binding;
    m_plzField = plzField;
    m_ortField = ortField;
    binding.bind(std::make_unique<LookupBoxLink>(m_plzBox, plzField));
    binding.bind(std::make_unique<LookupBoxLink>(m_ortBox, ortField));
    // After the link has written the typed text.
    if (m_plzBox->lineEdit())
        connect(m_plzBox->lineEdit(), &QLineEdit::textEdited, this, &TfrPLZ_Ort1::plzTyped, Qt::UniqueConnection);
}

void TfrPLZ_Ort1::plzTyped(const QString& text)
{
    const QString plz = text.trimmed();
    if (!m_binding || plz.isEmpty())
        return;
    // The places of the code in the place list's order (by place).
    QList<int> places;
    // The typed code must equal a whole code, so "101" finds nothing until "10115" is complete.
    for (int i = 0; i < m_byOrt.size(); ++i)
        if (m_byOrt.at(i).PLZ == plz)
            places << i;
    if (places.isEmpty())
        return;
    // If the binding refuses the place, refresh and the popup are skipped.
    if (!m_binding->setValue(m_ortField, m_byOrt.at(places.first()).ORT))
        return;
    m_binding->refresh();
    // For a code shared by three places, ORT gets the first by place order and the list opens
    // scrolled to that entry.
    if (places.size() < 2)
        return;
    // Several places share the code: the list offers them, on the first.
    m_ortBox->showPopup();
    QAbstractItemView* view = m_ortBox->view();
    // The index into m_byOrt is also the Ort box's row, since both come from the same sorted copy.
    const QModelIndex first = view->model()->index(places.first(), m_ortBox->modelColumn());
    view->setCurrentIndex(first);
    view->scrollTo(first, QAbstractItemView::PositionAtTop);
}

void TfrPLZ_Ort1::choosePlz(int index)
{
    if (index >= 0 && index < m_byPlz.size())
        choose(m_byPlz.at(index));
}

void TfrPLZ_Ort1::chooseOrt(int index)
{
    if (index >= 0 && index < m_byOrt.size())
        choose(m_byOrt.at(index));
}

void TfrPLZ_Ort1::choose(const OrtRow& row)
{
    if (!m_binding)
        return;
    // ORT is written only when the PLZ write succeeded, so the two fields never get halves of
    // different rows.
    if (m_binding->setValue(m_plzField, row.PLZ))
        m_binding->setValue(m_ortField, row.ORT);
    // The box shows the chosen list entry; the fields' texts belong there.
    m_binding->refresh();
}

} // namespace qel
