#include "platform/LayoutMnemonics.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace tamisko {
namespace {

TEST(LayoutMnemonics, FindTheMnemonicAndTheKeyThatTypesIt)
{
    const std::pair<QString, QChar> mnemonics[] = {
        {QStringLiteral("&Αρχείο"), u'Α'},       {QStringLiteral("Αποθήκευση &ως..."), u'Ω'},
        {QStringLiteral("Α && Β"), QChar()},     {QStringLiteral("Α && &Β"), u'Β'},
        {QStringLiteral("&1 βιβλίο.tmk"), u'1'}, {QStringLiteral("Χωρίς"), QChar()},
        {QStringLiteral("τέλος&"), QChar()}};
    for (const auto& [caption, mnemonic] : mnemonics)
        EXPECT_EQ(mnemonicOf(caption), mnemonic) << caption.toStdString();

    const std::tuple<QChar, QChar, QChar> keys[] = {
        // letter, its key, the same key's letter in the other alphabet
        {u'Κ', u'K', u'K'},       {u'κ', u'K', u'K'},      {u'k', u'K', u'Κ'},
        {u'Ω', u'V', u'V'},       {u'Ψ', u'C', u'C'},      {u'C', u'C', u'Ψ'},
        {u'Θ', u'U', u'U'},       {u'Q', u'Q', QChar()},   {u'7', u'7', QChar()},
        {u'Ά', QChar(), QChar()}, {u';', QChar(), QChar()}};
    for (const auto& [letter, key, other] : keys) {
        EXPECT_EQ(mnemonicKey(letter), key) << QString(letter).toStdString();
        EXPECT_EQ(sameKeyLetter(letter), other) << QString(letter).toStdString();
    }
}

// In an open menu the letter of either layout chooses; a mnemonic of the letter typed
// itself comes first.
TEST(LayoutMnemonics, AnOpenMenuTakesTheLetterOfEitherLayout)
{
    installLayoutIndependentMnemonics();
    QMenu menu;
    QAction* const greek = menu.addAction(QStringLiteral("&Κινήσεις"));
    QAction* const other = menu.addAction(QStringLiteral("&Πίνακας"));
    QAction* const latin = menu.addAction(QStringLiteral("&PDF"));
    QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&](QAction* action) { chosen = action; });

    const std::pair<Qt::Key, QAction*> cases[] = {{Qt::Key_K, greek}, {Qt::Key_P, latin}};
    for (const auto& [key, expected] : cases) {
        chosen = nullptr;
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, key);
        EXPECT_EQ(chosen, expected) << key;
    }
    chosen = nullptr;
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::sendKeyEvent(QTest::KeyAction::Click, &menu, Qt::Key(0x3a0), QStringLiteral("π"),
                        Qt::NoModifier);
    EXPECT_EQ(chosen, other);
}

} // namespace
} // namespace tamisko
