#include "fmeetinterface.h"

#include "lib/timeutil.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <vector>

namespace fMeetInterface
{

QString getseqid()
{
    // bounded() excludes its upper end: 100000 to 999999, six digits.
    const quint32 tail = QRandomGenerator::global()->bounded(100000u, 1000000u);
    return get_datetime_14() + QString::number(tail);
}

ServiceJson fenzu(ServiceJson &envelope)
{
    if (!envelope.is_object())
        throw ServiceAnswerError("a reservation answer is not a map");
    const auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_array())
        throw ServiceAnswerError("a reservation answer has no data list");

    for (ServiceJson &record : *data) {
        if (!record.is_object())
            throw ServiceAnswerError("a reservation is not a map");
        const auto start = record.find("starttime");
        if (start == record.end() || !start->is_string())
            throw ServiceAnswerError("a reservation has no starttime");
        const std::string &text = start->get_ref<const std::string &>();
        record["startdate"] = text.substr(0, text.find(' '));
    }

    // Latest date first, records of one date in the service's order; then the
    // runs of equal dates become groups, and the groups are turned round so
    // that they run from the earliest date to the latest.
    std::vector<const ServiceJson *> sorted;
    sorted.reserve(data->size());
    for (const ServiceJson &record : *data)
        sorted.push_back(&record);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ServiceJson *a, const ServiceJson *b) {
        return a->at("startdate").get_ref<const std::string &>() > b->at("startdate").get_ref<const std::string &>();
    });

    std::vector<ServiceJson> groups;
    for (const ServiceJson *record : sorted) {
        const std::string &date = record->at("startdate").get_ref<const std::string &>();
        if (groups.empty() || groups.back().at("date").get_ref<const std::string &>() != date) {
            ServiceJson group = ServiceJson::object();
            group["date"] = date;
            group["list"] = ServiceJson::array();
            groups.push_back(std::move(group));
        }
        groups.back()["list"].push_back(*record);
    }
    std::reverse(groups.begin(), groups.end());

    ServiceJson result = ServiceJson::array();
    for (ServiceJson &group : groups)
        result.push_back(std::move(group));
    return result;
}

} // namespace fMeetInterface
