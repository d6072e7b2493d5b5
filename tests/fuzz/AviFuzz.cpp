// The AVI reader of the progress animation: any bytes give frames or an
// empty animation with a reason, never a read beyond the file's bytes nor a
// demand for memory the file cannot fill.
#include <QByteArray>

#include "controls/TAviAnimation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rendo::TAviAnimation animation = rendo::TAviAnimation::FromBytes(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)animation.FrameIntervalMs();
    return 0;
}
