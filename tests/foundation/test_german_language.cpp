// Qt's own texts and number and date formats are German, whatever the environment says.

#include "foundation/app/GermanLanguage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace qel;

namespace {

TEST(GermanLanguage, QtsOwnTextsAndFormatsAreGerman)
{
    // The current default locale is kept and restored at the end, so later tests see it again.
    const QLocale before;
    // An English default makes sure the German results come from installGermanLanguage, not from
    // the environment.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator* translator = installGermanLanguage(*QCoreApplication::instance());
    // A null translator means Qt's German translation files are missing.
    ASSERT_NE(translator, nullptr) << "Qt's German translation is not installed (qt6-translations-l10n)";

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // Platforms without mnemonics drop the "&" of the translation.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), "Speichern");
    // German number format: a point groups thousands and a comma marks decimals.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1.234,50");
    // The short date has two-digit day and month and a two-digit year.
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat), "09.03.24");
    EXPECT_EQ(QLocale().dayName(1), "Montag");
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);

    // The translator is removed before it is deleted, and the test owns it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

} // namespace
