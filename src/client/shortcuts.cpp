/*
 * Builds the keyboard shortcut helpers: the Alt+digit sequence for a tab index, and the list of
 * shortcut entries, each made of a group name, a key text and a description. The tab sequence
 * numbers tabs from 1, with the tenth tab on 0, matching the digit row. The entry list is rebuilt
 * on each call and returned by value, in the order it is written.
 */
#include "client/shortcuts.h"

namespace dovrek {

QKeySequence keys::tab(int index)
{
    // Index 0 gives Alt+1 and 8 gives Alt+9; index 9 gives (9+1)%10 = 0, so Alt+0, and index 10
    // would wrap back to Alt+1. This relies on Qt's digit keys being consecutive from Key_0.
    return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + (index + 1) % 10));
}

std::vector<ShortcutEntry> shortcutList()
{
    // Each group name is built once, so every entry of a group carries exactly the same text.
    const QString genel = QStringLiteral("Genel"), arama = QStringLiteral("Arama kutusu"),
                  listeler = QStringLiteral("Her liste"), urun = QStringLiteral("Sepete Ekle penceresi"),
                  sepet = QStringLiteral("Sepet"), onay = QStringLiteral("Sipariş Onay"),
                  hizli = QStringLiteral("Hızlı Sipariş");
    // The key column is display text only; for example, "Alt+1 … Alt+9, Alt+0" describes what
    // keys::tab produces for indices 0 to 9.
    return {
        {genel, QStringLiteral("Ctrl+F, F3"), QStringLiteral("Arama kutusuna git")},
        {genel, QStringLiteral("Alt+1 … Alt+9, Alt+0"),
            QStringLiteral("Sekmeyi seç (1 Stok Listesi, 2 Sepet … 0 Dosyalar) ve listesine geç")},
        {genel, QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Sonraki, önceki denetim")},
        {genel, QStringLiteral("Boşluk"), QStringLiteral("Odaktaki düğmeye bas, seçeneği seç")},
        {genel, QStringLiteral("F1"), QStringLiteral("Bu listeyi göster")},
        {genel, QStringLiteral("Ctrl+H"), QStringLiteral("Hızlı Sipariş: kod listesi yapıştır")},
        {arama, QStringLiteral("Enter"), QStringLiteral("Ara")},
        {arama, QStringLiteral("Aşağı ok, Tab"), QStringLiteral("Bulunan parçaların listesine geç")},
        {listeler, QStringLiteral("Yukarı, aşağı ok, Page Up, Page Down"), QStringLiteral("Satırlar arasında gez")},
        {listeler, QStringLiteral("Home, End"), QStringLiteral("İlk, son satır")},
        {listeler, QStringLiteral("Enter"), QStringLiteral("Satırı aç (çift tıklama gibi)")},
        {listeler, QStringLiteral("Harfler, rakamlar"), QStringLiteral("Yazılanla başlayan satıra git")},
        {listeler, QStringLiteral("Esc"), QStringLiteral("Arama kutusuna dön")},
        {listeler, QStringLiteral("Menü tuşu, Shift+F10"), QStringLiteral("Satırın menüsünü aç")},
        {listeler, QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Listeden çık")},
        {urun, QStringLiteral("Rakamlar, yukarı, aşağı ok"), QStringLiteral("Adet")},
        {urun, QStringLiteral("Enter"), QStringLiteral("Sipariş ekle")},
        {urun, QStringLiteral("Esc"), QStringLiteral("Vazgeç")},
        {sepet, QStringLiteral("Boşluk"), QStringLiteral("Satırı seç, seçimi kaldır")},
        {sepet, QStringLiteral("Enter"), QStringLiteral("Satırı değiştir")},
        {sepet, QStringLiteral("Delete"), QStringLiteral("Satırı sil (önce sorar)")},
        {sepet, QStringLiteral("Ctrl+Enter"), QStringLiteral("Gönder")},
        {hizli, QStringLiteral("Ctrl+Enter"), QStringLiteral("Yapıştırılan listeyi eşleştir")},
        {hizli, QStringLiteral("Enter"), QStringLiteral("Birden fazla eşleşen satırda parça seç")},
        {hizli, QStringLiteral("F2, Delete"), QStringLiteral("Satırı düzenle, çıkar")},
        {onay, QStringLiteral("Enter"), QStringLiteral("Odaktaki düğme (önce Evet)")},
        {onay, QStringLiteral("Esc"), QStringLiteral("Hayır")},
    };
}

} // namespace dovrek
