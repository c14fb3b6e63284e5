/*
 * Translates meeting options to and from the service's JSON record, in which the switches and the
 * audio choice travel as short digit strings. toWire() and fromWire() mirror each other, so a code
 * changed in one must change in the other. China is put at the head of the dial-in list on the way
 * out and filtered out on the way back, so callers handle only the additional countries.
 */
#include "meetingoptions.h"

#include "lib/jsonwriter.h"

namespace {

const char kChina[] = "中国";
const char kChinaEn[] = "China";

const char *flag(bool set, const char *yes, const char *no)
{
    return set ? yes : no;
}

const char *audioText(MeetingOptions::Audio audio)
{
    switch (audio) {
    case MeetingOptions::Audio::Phone:
        return "1";
    case MeetingOptions::Audio::Computer:
        return "2";
    case MeetingOptions::Audio::Both:
        break;
    }
    // Both shares this return with any value outside the enumeration.
    return "4";
}

ServiceJson countryEntry(const QString &country, const QString &countryEn)
{
    ServiceJson entry = ServiceJson::object();
    entry["country"] = toStd(country);
    entry["country_en"] = toStd(countryEn);
    return entry;
}

} // namespace

ServiceJson MeetingOptions::toWire() const
{
    ServiceJson wire = ServiceJson::object();
    // The two video members are "off" switches, so the sense is inverted: hostVideo true is sent
    // as "0".
    wire["isoffmasvideo"] = flag(hostVideo, "0", "1");
    wire["isoffmemvideo"] = flag(memberVideo, "0", "1");
    wire["memtermlimmit"] = audioText(audio);
    wire["islisten"] = flag(muteOnEntry, "1", "0");
    wire["isrecord"] = flag(autoRecord, "3", "0");
    wire["password"] = toStd(password.value_or(QString()));
    wire["spnumber"] = dialInWire(dialIns);
    return wire;
}

MeetingOptions MeetingOptions::fromWire(const ServiceJson &record)
{
    const auto text = [&record](const char *member) { return memberTextOr(record, member); };
    MeetingOptions options;
    options.hostVideo = text("isoffmasvideo") == QLatin1String("0");
    options.memberVideo = text("isoffmemvideo") == QLatin1String("0");
    const QString audio = text("memtermlimmit");
    // Any text other than "1" or "2", not just "4", reads as Both.
    options.audio = audio == QLatin1String("1")   ? Audio::Phone
                    : audio == QLatin1String("2") ? Audio::Computer
                                                  : Audio::Both;
    options.muteOnEntry = text("islisten") == QLatin1String("1");
    options.autoRecord = text("isrecord") == QLatin1String("3");
    const QString pwd = text("password");
    // An unset password is sent as empty text, so empty text reads back as unset; a password set
    // to an empty string does not survive the round trip.
    if (!pwd.isEmpty())
        options.password = pwd;
    if (record.is_object() && record.contains("spnumber"))
        options.dialIns = dialInsFromWire(record.at("spnumber"));
    return options;
}

ServiceJson MeetingOptions::dialInWire(const DialInList &countries)
{
    ServiceJson list = ServiceJson::array();
    // Added even when no country was chosen: an empty list yields one entry, two countries yield
    // three.
    list.push_back(countryEntry(QString::fromUtf8(kChina), QString::fromLatin1(kChinaEn)));
    for (const DialInCountry &c : countries)
        list.push_back(countryEntry(c.country, c.country_en));
    return list;
}

DialInList MeetingOptions::dialInsFromWire(const ServiceJson &spnumber)
{
    DialInList countries;
    if (!spnumber.is_array())
        return countries;
    for (const ServiceJson &entry : spnumber) {
        const DialInCountry c{memberTextOr(entry, "country"), memberTextOr(entry, "country_en")};
        // Either name alone is enough to drop the entry.
        if (c.country_en == QLatin1String(kChinaEn) || c.country == QString::fromUtf8(kChina))
            continue;
        countries.append(c);
    }
    return countries;
}

bool operator==(const DialInCountry &a, const DialInCountry &b)
{
    return a.country == b.country && a.country_en == b.country_en;
}

bool operator==(const MeetingOptions &a, const MeetingOptions &b)
{
    return a.hostVideo == b.hostVideo && a.memberVideo == b.memberVideo && a.audio == b.audio &&
           a.dialIns == b.dialIns && a.password == b.password && a.muteOnEntry == b.muteOnEntry &&
           a.autoRecord == b.autoRecord;
}
