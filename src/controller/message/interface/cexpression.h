#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct ExpAlbum {
    QString id;
    QString name;
    QString portrait; // address of the album's icon, relative or complete
};

struct ExpItem {
    QString id;
    QString stillUrl; // img_s_url
};

// The expression albums of the service. Every operation may be called from
// any thread; failures (no answer, not JSON, a refusal, a record lacking its
// members) throw std::runtime_error.
class CExpression final {
public:
    static constexpr int kMaxExpressions = 500;

    [[nodiscard]] static std::vector<ExpAlbum> get_albums();
    // At most kMaxExpressions, in the answer's order. An album id holding
    // "&", "=" or "?" is refused without a request.
    [[nodiscard]] static std::vector<ExpItem> get_expressions(const QString &albumId);
    // An album icon or a still picture, through the picture cache.
    [[nodiscard]] static QByteArray get_picture(const QString &address);
    // Fetches the animation of an expression and stores it as its file
    // (msgfolders::animationPath). Only a GIF is written, whole, through a
    // temporary file; an id that cannot be a file name is never fetched.
    // True when the file exists afterwards.
    static bool fetch_animation(const QString &expressionId);
};
