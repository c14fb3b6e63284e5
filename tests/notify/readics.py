"""Reads an iCalendar file with Python's icalendar package, a reader
independent of the one that wrote it, and prints one JSON line per event:
its UID, start and end as seconds since the epoch, and the TZID of its start."""
import json
import sys

import icalendar

with open(sys.argv[1], "rb") as f:
    calendar = icalendar.Calendar.from_ical(f.read())

for event in calendar.walk("VEVENT"):
    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    if start.tzinfo is None or end.tzinfo is None:
        sys.exit("a time without a zone: " + str(start))
    print(json.dumps({
        "uid": str(event.get("UID")),
        "start": int(start.timestamp()),
        "end": int(end.timestamp()),
        "tzid": event["DTSTART"].params.get("TZID", ""),
        "summary": str(event.get("SUMMARY")),
        "url": str(event.get("URL", "")),
    }, ensure_ascii=False))
