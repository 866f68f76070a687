/*
 * Fetches a part's picture over the main connection, takes exactly the announced number of bytes,
 * and decodes them as JPEG into the picture box.
 */
#include "client/product/productpicture.h"

#include "rpc/servercall.h"
#include "rpc/streamread.h"
#include "widgets/picturebox.h"
#include "widgets/picturedecoder.h"
#include "wire/wireerror.h"

#include <QBuffer>

namespace dovrek {

void ResimVerx4(Connection &bagc, int Stokno, TPictureBox *im)
{
    serverCall(bagc, Via::Main, Report::ErrorKind, [&](TServerMethods1Client &proxy) {
        qint64 boy = 0;
        QBuffer *akis = proxy.ResimVer5(Stokno, boy);
        const auto bytes = readAnnouncedStream(akis, boy);
        // With no bytes to show, the lambda returns and the box is left untouched.
        if (!bytes)
            return;
        const DecodedPicture picture = decodeJpeg(*bytes);
        // A decode failure is thrown as RpcError with the decoder's message and kind, so it takes
        // the same error path as a failed call.
        if (!picture.ok())
            throw RpcError(picture.message, picture.kindName());
        im->setPicture(picture.image);
    });
}

} // namespace dovrek
