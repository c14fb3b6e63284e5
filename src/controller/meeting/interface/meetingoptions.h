#pragma once

#include "lib/serviceconv.h"

#include <QList>
#include <QString>

#include <optional>

// One dial-in country: Chinese and English name.
struct DialInCountry {
    QString country;
    QString country_en;
};
using DialInList = QList<DialInCountry>;

// The options a meeting is opened or booked with, as the instant meeting
// window and the reservation form offer them. No widgets: the options panel
// shows a value of this type, the meeting client sends it.
struct MeetingOptions {
    // memtermlimmit: how members may take part in the sound.
    enum class Audio { Phone, Computer, Both };

    bool hostVideo = true;   // isoffmasvideo "0"
    bool memberVideo = true; // isoffmemvideo "0"
    Audio audio = Audio::Both;
    // The dial-in countries chosen besides China, which every meeting has.
    DialInList dialIns;
    // Nothing: the meeting has no password.
    std::optional<QString> password;
    bool muteOnEntry = false; // islisten "1"
    bool autoRecord = false;  // isrecord "3"

    // The members as the meeting resources spell them, every value a text:
    // isoffmasvideo, isoffmemvideo, memtermlimmit, islisten, isrecord,
    // password ("" for none) and spnumber (China first).
    [[nodiscard]] ServiceJson toWire() const;
    // The options of a stored meeting or reservation. Numbers are read like
    // texts; a missing flag reads as "off" (video off, no mute, no recording),
    // a missing audio member as both kinds of audio.
    [[nodiscard]] static MeetingOptions fromWire(const ServiceJson &record);

    // The spnumber list: China first, then the countries in their order.
    [[nodiscard]] static ServiceJson dialInWire(const DialInList &countries);
    // The countries of a spnumber list without China (named in either
    // language), which the list always implies.
    [[nodiscard]] static DialInList dialInsFromWire(const ServiceJson &spnumber);

    friend bool operator==(const MeetingOptions &a, const MeetingOptions &b);
    friend bool operator!=(const MeetingOptions &a, const MeetingOptions &b) { return !(a == b); }
};

bool operator==(const DialInCountry &a, const DialInCountry &b);
