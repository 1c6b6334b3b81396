/*
 * Builds a tabbed settings dialog in which most controls stand for one key of the FIBU section.
 * addCheck, addEdit and addNumber record each control in a hash under its key, so FormActivate
 * loads and OKBtnClick stores by walking those hashes instead of naming every key. VORNULL and
 * BUSCHEMA sit outside the hashes and are read and written on their own. The controls are filled
 * once, on the first show. "Speichern" writes every value to the settings store, then copies six
 * account numbers into the parameters of the common user "DEFAULT", and closes the dialog only
 * when that database write succeeds.
 */
#include "bookkeeping/ui/TfFibuOptions.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/UserValues.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

// Every key held in the three hashes is read and written under this section. VORNULL and BUSCHEMA
// use their own Settings constants instead.
const QString Section = QStringLiteral("FIBU");
// The prefixes of the voucher circles take at most two characters.
constexpr int PrefixLength = 2;

// The accounts the common user "DEFAULT" keeps as well, under their names there.
const std::pair<const char*, const char*> DefaultUserAccounts[] = {
    {"FKNEUT", "FKNEUT"}, {"FKKASS", "FKKAS"}, {"FKABSI", "FKABS"},
    {"FKABSV", "FKABSV"}, {"FKRBUCHI", "FKRBUCH"}, {"FKRBUCHV", "FKRBUCHV"},
};

// Makes one tab page carrying the given object name and returns its form layout for the caller to
// fill. addTab hands the page to the tab widget, and the layout belongs to the page.
QFormLayout* formPage(QTabWidget* pages, const QString& title, const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* form = new QFormLayout(page);
    pages->addTab(page, title);
    return form;
}

} // namespace

TfFibuOptions::TfFibuOptions(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfFibuOptions"));
    setWindowTitle(QStringLiteral("Einstellungen Buchhaltung"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // Each addCheck, addEdit and addNumber call below registers its control under its key, so
    // adding a row here is all it takes for it to be loaded and saved.
    QFormLayout* general = formPage(m_pages, QStringLiteral("Allgemein"), QStringLiteral("tsAllgemein"));
    general->addRow(addCheck(QStringLiteral("FIBUON"), QStringLiteral("Buchhaltung einschalten")));
    general->addRow(addCheck(QStringLiteral("FIBUACCESS"),
                             QStringLiteral("Nutzerabhängige Zugangskontrolle zu Rechnungen u. Buchhaltung")));
    general->addRow(addCheck(QStringLiteral("BRUTTOON"),
                             QStringLiteral("Bruttowerte buchen   (Änderung nicht möglich, wenn Buchungen existieren)")));
    // The currency code takes at most 5 characters and the VAT field at most 10. QLineEdit cuts a
    // longer stored text to that length when it is loaded, and the cut text is then saved.
    general->addRow(QStringLiteral("Währungskürzel:"), addEdit(QStringLiteral("KCURR"), 5));
    general->addRow(QStringLiteral("Mehrwertsteuer:"), addEdit(QStringLiteral("KMWST"), 10));

    QFormLayout* vouchers = formPage(m_pages, QStringLiteral("Belegnummern"), QStringLiteral("tsBelegnummern"));
    vouchers->addRow(addCheck(QStringLiteral("AUTOBNR"), QStringLiteral("Belegnr. bei manueller Buchung automatisch hochzählen")));
    // The object name is set again just below. The hash still keys this box by BELKONTO, so
    // loading and saving use the setting key, not the object name.
    QCheckBox* byKind = addCheck(QStringLiteral("BELKONTO"),
                                 QStringLiteral("Belegnr. bei Buchung automatisch nach Kontoart trennen (Vorzugsvariante)"));
    byKind->setObjectName(QStringLiteral("cbBELKTO"));
    QCheckBox* byMoney = addCheck(QStringLiteral("GELDKO"),
                                  QStringLiteral("Belegnr. bei Buchung automatisch nach Geldkonto trennen (veraltet)"));
    byMoney->setObjectName(QStringLiteral("cbGeldKo"));
    vouchers->addRow(byKind);
    vouchers->addRow(byMoney);
    // Checking one separation unchecks the other.
    connect(byKind, &QCheckBox::toggled, this, [byMoney](bool on) { if (on) byMoney->setChecked(false); });
    // Only checking a box clears the other one, and unchecking touches nothing, so both may be
    // off. The rule also applies while FormActivate loads saved values.
    connect(byMoney, &QCheckBox::toggled, this, [byKind](bool on) { if (on) byKind->setChecked(false); });
    m_vornull = new QSpinBox;
    m_vornull->setObjectName(QStringLiteral("VORNULL"));
    // Three to six counter digits. QSpinBox clamps anything outside that range, so a stored 0
    // shows as 3 and is saved back as 3.
    m_vornull->setRange(3, 6);
    vouchers->addRow(QStringLiteral("Länge des Zählerteils der Belegnr. mit Vornullen:"), m_vornull);
    // A voucher number's prefix is its leading letters A to Z: only those tell it from the counter
    // when a number is given back.
    auto* letters = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]*")), this);
    // Each prefix edit is limited to PrefixLength characters and shares the one validator owned by
    // the dialog. Because the pattern also accepts an empty text, a prefix can be cleared.
    for (const auto& [caption, key] : {std::pair{"Kürzel für Eingangsrechnungen:", "KER"},
                                       std::pair{"Kürzel für Ausgangsrechnungen:", "KAR"},
                                       std::pair{"Kürzel für Geldbuchungen:", "KGT"},
                                       std::pair{"Kürzel für Bankbuchungen:", "BK"},
                                       std::pair{"Kürzel für Kassenbuchungen:", "KK"}}) {
        QLineEdit* prefix = addEdit(QString::fromLatin1(key), PrefixLength);
        prefix->setValidator(letters);
        // The captions contain umlauts, so they are read as UTF-8, while the keys are plain ASCII.
        vouchers->addRow(QString::fromUtf8(caption), prefix);
    }

    // The account edits use addEdit's default limit of 10 characters.
    QFormLayout* accounts = formPage(m_pages, QStringLiteral("Konten"), QStringLiteral("tsKonten"));
    accounts->addRow(QStringLiteral("Vorsteuer:"), addEdit(QStringLiteral("FKVST")));
    accounts->addRow(QStringLiteral("Umsatzsteuer:"), addEdit(QStringLiteral("FKUST")));
    accounts->addRow(QStringLiteral("Vorgabe Kontonummer - Kasse:"), addEdit(QStringLiteral("FKKAS")));
    accounts->addRow(QStringLiteral("Verrechnungskonto für die Neutralisierung des Buchwertes:"), addEdit(QStringLiteral("FKNEUT")));
    accounts->addRow(QStringLiteral("Durchgangskonto Vorjahrespos.:"), addEdit(QStringLiteral("FKDVJ")));
    // Two group boxes of the same shape, one for each asset area, each holding a depreciation key
    // and a residual-value key.
    for (const auto& [title, depreciation, residual] :
         {std::tuple{"Anlagen des Ideellen Bereichs", "FKABS", "FKRBUCH"},
          std::tuple{"Anlagen d. Vermögensverwaltung", "FKABSV", "FKRBUCHV"}}) {
        auto* box = new QGroupBox(QString::fromUtf8(title));
        auto* form = new QFormLayout(box);
        form->addRow(QStringLiteral("Abschreibungen:"), addEdit(QString::fromLatin1(depreciation)));
        form->addRow(QStringLiteral("Ausgabekonto für die Verbuchung d. Restbuchwertes:"), addEdit(QString::fromLatin1(residual)));
        accounts->addRow(box);
    }

    // The GWG limit ranges from 0 to 1e9 with two decimals. addNumber shows it with German
    // separators, so one thousand reads as 1.000,00.
    QFormLayout* assets = formPage(m_pages, QStringLiteral("Anlagen"), QStringLiteral("tsAnlagen"));
    assets->addRow(QStringLiteral("Betragsgrenze für  GWG:\n(Geringwertige Wirtschaftsgüter)"),
                   addNumber(QStringLiteral("GWG"), 2, 1e9));
    auto* percent = new QWidget;
    auto* percentLayout = new QHBoxLayout(percent);
    percentLayout->setContentsMargins(0, 0, 0, 0);
    // A percentage from 0 to 100 with two decimals, followed by a "(%)" label in the same row.
    percentLayout->addWidget(addNumber(QStringLiteral("GWGMWSTPROZ"), 2, 100));
    percentLayout->addWidget(new QLabel(QStringLiteral("(%)")));
    percentLayout->addStretch();
    assets->addRow(QStringLiteral("Umsatzsteuer. f. GWG"), percent);

    // Both radio buttons end up under the same page widget, which makes them auto-exclusive.
    QFormLayout* scheme = formPage(m_pages, QStringLiteral("Buchungsschema"), QStringLiteral("tsBuchungsschema"));
    m_scheme1 = new QRadioButton(QStringLiteral("Buchungsschema 1  (Buchungsjournal alt):"));
    m_scheme2 = new QRadioButton(QStringLiteral("Buchungsschema 2  (Buchungsjournal modifiziert):"));
    scheme->addRow(m_scheme1);
    scheme->addRow(m_scheme2);
    // The booking scheme is kept but not offered.
    m_pages->setTabVisible(m_pages->count() - 1, false);

    auto* buttons = new QDialogButtonBox;
    // Only clicked is wired to OKBtnClick; the box's accepted signal is not connected. The dialog
    // therefore closes on save only through the accept() inside OKBtnClick.
    m_ok = buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(m_ok, &QPushButton::clicked, this, &TfFibuOptions::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    m_context.setPagePainter(m_pages);
    m_context.formScale(*this);
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

// The key serves as both the object name and the hash key. A second control with the same key
// would replace the first in the hash, and only the later one would be loaded and saved.
QCheckBox* TfFibuOptions::addCheck(const QString& key, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(key);
    m_checks.insert(key, box);
    return box;
}

// Registers a line edit under its key and sets its character limit.
QLineEdit* TfFibuOptions::addEdit(const QString& key, int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(key);
    edit->setMaxLength(maxLength);
    m_edits.insert(key, edit);
    return edit;
}

// The range always starts at 0. The German locale makes the comma the decimal mark and the dot the
// thousands separator, both when shown and when typed.
QDoubleSpinBox* TfFibuOptions::addNumber(const QString& key, int decimals, double maximum)
{
    auto* number = new QDoubleSpinBox;
    number->setObjectName(key);
    number->setDecimals(decimals);
    number->setRange(0, maximum);
    number->setLocale(QLocale(QLocale::German, QLocale::Germany));
    number->setGroupSeparatorShown(true);
    m_numbers.insert(key, number);
    return number;
}

// Filling happens on the first show only, so hiding and showing the dialog again keeps whatever
// was typed.
void TfFibuOptions::showEvent(QShowEvent* event)
{
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfFibuOptions::FormActivate()
{
    m_activated = true;
    const TStorage& settings = m_context.settings();
    // Gross or net entry is fixed once the year has bookings or batch rows.
    TDMBu* books = m_context.bookkeeping();
    // Starts as true, so without a bookkeeping module, or when the query throws and runGuarded
    // catches it, the gross-values box stays disabled.
    bool booked = true;
    runGuarded([&] { booked = !books || books->BuchungenExist(m_context.businessYear()); }, m_context.prompter());
    m_checks.value(QStringLiteral("BRUTTOON"))->setEnabled(!booked);

    // This loop also sets BRUTTOON, so a disabled box still shows its stored value.
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setChecked(settings.readBool(Section, it.key()));
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(settings.readString(Section, it.key()));
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        it.value()->setValue(settings.readFloat(Section, it.key()));
    m_vornull->setValue(settings.readInt(Settings::VORNULL));
    (settings.readInt(Settings::BUSCHEMA) == 2 ? m_scheme2 : m_scheme1)->setChecked(true);
    // The dialog always opens on the first page, whichever page was open when it was last shown.
    m_pages->setCurrentIndex(0);
}

void TfFibuOptions::OKBtnClick()
{
    TStorage& settings = m_context.settings();
    // All settings are written here, before the database step below. If that step fails, these
    // values stay written while the dialog stays open.
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        settings.WriteItem(Section, it.key(), it.value()->isChecked());
    // Edits are trimmed before saving, so a value of only spaces is stored as empty.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        settings.WriteItem(Section, it.key(), it.value()->text().trimmed());
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        settings.WriteItem(Section, it.key(), it.value()->value());
    settings.WriteItem(Settings::VORNULL, m_vornull->value());
    // Stores 2 only when scheme 2 is checked; otherwise, including when neither button is checked,
    // it stores 1.
    settings.WriteItem(Settings::BUSCHEMA, m_scheme2->isChecked() ? 2 : 1);
    // Copies each listed edit into a DEFAULT user parameter under that user's name for it; for
    // example, the FKKAS edit is stored as FKKASS. All six source keys are registered by addEdit
    // in the constructor.
    const bool stored = runGuarded([&] {
        for (const auto& [name, key] : DefaultUserAccounts)
            WriteUsrParam(m_context.mainDatabase(), QStringLiteral("DEFAULT"), QString::fromLatin1(name),
                          m_edits.value(QString::fromLatin1(key))->text().trimmed());
    }, m_context.prompter());
    // The dialog closes only when runGuarded reports success. Otherwise the message has been shown
    // and the dialog stays open for another try.
    if (stored)
        accept();
}

} // namespace qel
