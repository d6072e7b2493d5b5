#pragma once

#include <QImage>
#include <QString>
#include <QVector>

namespace rendo {

// The frames of an AVI file as pictures, read by a small RIFF reader: one
// video stream of uncompressed (8-bit with palette, 24- or 32-bit) or RLE8
// frames, as the progress animation of the program is kept. Anything else,
// and any damage, gives no animation and a reason; a damaged file never
// reaches beyond its own bytes.
class TAviAnimation {
public:
    // Reads a file; on failure the animation is empty and Error() says why.
    static TAviAnimation Load(const QString& path);
    static TAviAnimation FromBytes(const QByteArray& bytes);

    bool IsEmpty() const { return m_frames.isEmpty(); }
    const QVector<QImage>& Frames() const { return m_frames; }
    // Time between frames in milliseconds (at least 10).
    int FrameIntervalMs() const { return m_intervalMs; }
    const QString& Error() const { return m_error; }

private:
    QVector<QImage> m_frames;
    int m_intervalMs = 100;
    QString m_error;
};

}  // namespace rendo
