// FaceDetector on OpenCV's frontal-face cascade from the opencv-data package.
#include "ai/FaceDetector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <QFile>

#include <algorithm>

namespace {

constexpr const char *cascadeFile = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
// Neighbouring hits needed before a window counts as a face; fewer give faces in text.
constexpr int minNeighbours = 4;
// Larger images are searched at this width: faces smaller than a fiftieth of it are noise.
constexpr int searchWidth = 960;

cv::CascadeClassifier *classifier()
{
    // The cascade is read-only after loading but detectMultiScale keeps scratch state: one
    // per thread.
    thread_local cv::CascadeClassifier cascade;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        if (QFile::exists(QString::fromLatin1(cascadeFile)))
            cascade.load(cascadeFile);
    }
    return cascade.empty() ? nullptr : &cascade;
}

} // namespace

namespace FaceDetector {

Detections detect(const QImage &image)
{
    cv::CascadeClassifier *cascade = classifier();
    if (!cascade || image.isNull())
        return {};
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (gray.width() > searchWidth)
        gray = gray.scaledToWidth(searchWidth, Qt::SmoothTransformation);
    const cv::Mat view(gray.height(), gray.width(), CV_8UC1, const_cast<uchar *>(gray.constBits()),
                       size_t(gray.bytesPerLine()));
    cv::Mat equalised;
    cv::equalizeHist(view, equalised);

    std::vector<cv::Rect> faces;
    std::vector<int> neighbours;
    cascade->detectMultiScale(equalised, faces, neighbours, 1.1, minNeighbours, 0, cv::Size(24, 24));
    if (faces.empty())
        return {};
    // The number of overlapping hits merged into a face is the cascade's own measure of
    // certainty: n / (n + minNeighbours) puts the weakest accepted face at 0.5.
    const int strongest = *std::max_element(neighbours.begin(), neighbours.end());
    return {{QStringLiteral("human_face"), float(strongest) / float(strongest + minNeighbours)}};
}

} // namespace FaceDetector
