#pragma once

#include <QChar>
#include <QString>

namespace tamisko {

// Mnemonics that work whatever keyboard layout is active. Qt matches a mnemonic by the
// character typed, so "&Κινήσεις" would answer only to a Greek layout; this maps each
// letter to the key it sits on in the Greek layout over a Latin one (Κ and K share a key).

// The upper-case character after the single '&' of a caption; null when there is none.
QChar mnemonicOf(const QString& caption);

// The key a letter or digit is typed with, named by its Latin letter ('Κ', 'κ' and 'k'
// give 'K'); null for a character no key types unaccented.
QChar mnemonicKey(QChar letter);

// The upper-case letter of the same key in the other alphabet ('K' gives 'Κ' and 'Κ'
// gives 'K'); null when that key has none.
QChar sameKeyLetter(QChar letter);

// Lets an open menu or menu bar, and Alt with a letter in a window with a menu bar, take
// the letter of the other layout when no mnemonic answers to the one typed. Installs an
// application-wide event filter once; later calls do nothing.
void installLayoutIndependentMnemonics();

} // namespace tamisko
