#pragma once

#include "wiretype.h"

#include <QString>

#include <vector>

namespace dovrek {

struct MethodParam {
    QString name;
    WireType type = WireType::None;
    QString className; // qualified class of an object parameter
    bool out = false;
};

struct MethodSpec {
    QString name; // without the class prefix
    std::vector<MethodParam> params;
    WireType result = WireType::None;
    QString resultClass;

    int inputCount() const;
    std::vector<const MethodParam *> outputs() const;
};

// "TServerMethods1." and the method name: what travels as the method of a call.
inline const QString kServerClass = QStringLiteral("TServerMethods1");

// The most rows one stock search answers (StokAraGetirDovrek); an answer of exactly this many
// may have left matching parts out.
inline constexpr int kStockSearchRowCap = 1000;

// The most characters of an order note (SiparisKaydet) the server stores.
inline constexpr int kOrderNoteMaxLength = 2000;

// The most lines one quick order matches or adds (QuickOrderMatch, QuickOrderAdd).
inline constexpr int kQuickOrderMaxLines = 1000;

// The server methods the client calls, in the order of their contract.
const std::vector<MethodSpec> &methodCatalogue();
// Methods this project adds beyond that contract (docs/protocol.md, "Extensions").
const std::vector<MethodSpec> &extensionMethods();
const MethodSpec *findMethod(const QString &name); // accepts the bare or the qualified name, of either list

} // namespace dovrek
