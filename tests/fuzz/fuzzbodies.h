#pragma once

// What each fuzz target does with one input. The same bodies replay the kept corpus and crash
// reproducers in the ordinary test run (tst_fuzz_corpus), so a fault found once stays found.
//
// Hostile input may be refused only as a protocol error (or, for an answer, as the server's
// error); anything else escaping, a crash or a sanitizer report is a fault. What the codec reads
// it must also write back readably.

#include "wire/codec.h"
#include "wire/records.h"
#include "wire/wireerror.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace dovrek::fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The writer's output of what the reader accepted must read again.
inline void rereadable(const QByteArray &encoded, bool request)
{
    try {
        if (request)
            decodeRequest(encoded);
        else
            decodeResponse(encoded);
    } catch (const RpcError &) {
        std::abort();
    }
}

inline int decodeRequestBody(const uint8_t *data, size_t size)
{
    try {
        const WireRequest r = decodeRequest(bytes(data, size));
        rereadable(encodeRequest(r), true);
    } catch (const ProtocolError &) {
    }
    return 0;
}

inline int decodeResponseBody(const uint8_t *data, size_t size)
{
    try {
        const auto values = decodeResponse(bytes(data, size));
        rereadable(encodeResponse(values), false);
    } catch (const ProtocolError &) {
    } catch (const ServerError &) {
    }
    return 0;
}

// Every object of an answer read as each transfer record class.
inline int decodeRecords(const uint8_t *data, size_t size)
{
    std::vector<WireValue> values;
    try {
        values = decodeResponse(bytes(data, size));
    } catch (const RpcError &) {
        return 0;
    }
    for (const WireValue &v : values) {
        if (v.type() != WireType::Object || v.isNullObject())
            continue;
        const WireObject &o = *v.toObject();
        const auto attempt = [](auto &&read) {
            try {
                read();
            } catch (const ProtocolError &) {
            }
        };
        attempt([&] { rereadable(encodeResponse({WireValue::object(TSonucBilgisi::fromWire(o)->toWire())}), false); });
        attempt([&] { rereadable(encodeResponse({WireValue::object(TSiparisDipAyrinti::fromWire(o)->toWire())}), false); });
        attempt([&] { rereadable(encodeResponse({WireValue::object(TTusSonuclari::fromWire(o)->toWire())}), false); });
        attempt([&] { rereadable(encodeResponse({WireValue::object(TMobilCariBilgisi::fromWire(o)->toWire())}), false); });
        attempt([&] { rereadable(encodeResponse({WireValue::object(TAcilisEkran::fromWire(o)->toWire())}), false); });
        attempt([&] { rereadable(encodeResponse({WireValue::object(TAcilisEkranlariki::fromWire(o)->toWire())}), false); });
    }
    return 0;
}

} // namespace dovrek::fuzz
