#!/usr/bin/env python3
"""Writes BRRES.VNR, the list-resource file with the city, time-server and
top-level-domain lists that the program imports into its registry at start-up.

    python3 resources/data/make_brres.py [--output PATH] [--report]

Standard library only. Reads these Debian packages (scripts/packages.txt installs them):
  tzdata        /usr/share/zoneinfo (zone.tab and the compiled zones): the cities'
                coordinates where a city is the namesake of its zone, the standard
                offsets and the daylight-saving dates
  iso-codes     /usr/share/iso-codes/json/iso_3166-1.json: country names
  publicsuffix  /usr/share/publicsuffix/public_suffix_list.dat: which top-level domains
                are delegated
The rest is written here by hand: which cities are listed (with coordinates for those
that do not name their zone), the time servers and the generic top-level domains.

File format: INI text in Windows-1252 with CR LF line ends. Section KWS, key WERT1: the
Base64 form of the kind marker. Sections CityList, TimeServerList, TopLevelDomainList:
keys 1, 2, 3, ... without gaps, the record's fields joined with "|", an empty field as a
single blank, at most 254 characters a line.

City fields: City|Country|Bias|Start|End|MapX|MapY
  Bias     the city's standard time minus UTC in hours ("." before a fraction)
  Start    daylight-saving rule number (see RULES) of the day summer time begins
  End      rule number of the day it ends (0 and 0: no daylight saving)
  MapX/Y   pixel position on the 450 x 230 world map, plate carree over the whole globe:
             x = floor((lon + 180) / 360 * 450), y = floor((90 - lat) / 180 * 230),
             clamped to 0..449 and 0..229 (lat north and lon east positive)
Time-server fields: HostURL|HostIP|Name|Type  (Type 0: "JJJJJ YY-MM-DD HH:MM:SS ..." UTC)
Top-level-domain fields: TopLevelName|Descr|Ripe  (Ripe 0 generic, 1 country code, 2 both)

--report prints, for every city with daylight saving, how many days a year the chosen
rules miss the real change dates on average over the years checked.
"""

import argparse
import base64
import datetime as dt
import json
import math
import os
import subprocess
import sys
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
ZONEINFO = "/usr/share/zoneinfo"
ISO3166 = "/usr/share/iso-codes/json/iso_3166-1.json"
PSL = "/usr/share/publicsuffix/public_suffix_list.dat"

# The kind marker; the program carries the same text (ListResourceMarker).
MARKER = "BRONTEL list resource 1"

MAP_W, MAP_H = 450, 230
MAX_LINE = 254
MAX_KEYLIST = 8192
FIT_YEARS = range(2026, 2036)


def map_pos(lat, lon):
    x = math.floor((lon + 180.0) / 360.0 * MAP_W)
    y = math.floor((90.0 - lat) / 180.0 * MAP_H)
    return min(max(x, 0), MAP_W - 1), min(max(y, 0), MAP_H - 1)


# ---------------------------------------------------------------- daylight-saving rules
# The program's rule table: rule number -> the day (midnight) of a change in year y.
# w(D) is the weekday, Monday 1 .. Sunday 7; D - w(D) is the last Sunday before D and
# D + 7 - w(D) the first Sunday on or after D.

def _before(d):
    return d - dt.timedelta(days=d.isoweekday())


def _on_or_after(d):
    return d + dt.timedelta(days=7 - d.isoweekday())


RULES = {
    1: lambda y: _before(dt.date(y, 11, 1)),       # last Sunday of October
    2: lambda y: _before(dt.date(y, 4, 1)),        # last Sunday of March
    3: lambda y: _on_or_after(dt.date(y, 4, 1)),   # first Sunday of April
    4: lambda y: _on_or_after(dt.date(y, 10, 1)),  # first Sunday of October
    5: lambda y: _before(dt.date(y, 3, 1)),        # last Sunday of February
    6: lambda y: _on_or_after(dt.date(y, 3, 15)),  # Sunday 15..21 March
    7: lambda y: _before(dt.date(y, 10, 1)),       # last Sunday of September
    8: lambda y: _on_or_after(dt.date(y, 3, 14)),  # Sunday 14..20 March
    9: lambda y: _on_or_after(dt.date(y, 10, 8)),  # Sunday 8..14 October
    10: lambda y: _on_or_after(dt.date(y, 3, 9)),  # Sunday 9..15 March
    11: lambda y: _on_or_after(dt.date(y, 2, 15)),  # Sunday 15..21 February
    12: lambda y: dt.date(y, 3, 21),
    13: lambda y: dt.date(y, 9, 23),
    14: lambda y: dt.date(y, 5, 1),
    15: lambda y: dt.date(y, 10, 1),
    16: lambda y: dt.date(y, 10, 16),
    17: lambda y: dt.date(y, 10, 11),
}
NO_DST_RULES = (0, 999)
VALID_RULES = set(RULES) | set(NO_DST_RULES)


def noon_offsets(zone, year):
    """Minutes local minus UTC at local noon of every day of the year."""
    day = dt.date(year, 1, 1)
    out = []
    while day.year == year:
        t = dt.datetime(day.year, day.month, day.day, 12, tzinfo=zone)
        out.append((day, int(t.utcoffset().total_seconds() // 60)))
        day += dt.timedelta(days=1)
    return out


def zone_rules(zone_name):
    """(bias minutes, start rule, end rule, mean miss in days, note) for a zone.

    The standard offset is the lower of the two offsets a zone uses in a year, the
    summer offset the higher; a zone that keeps its higher offset for most of the year
    and drops it for a few weeks only (Morocco during Ramadan) is listed at its higher
    offset without daylight saving. Each change day is fitted to the rule whose dates
    lie closest over the years checked."""
    zone = ZoneInfo(zone_name)
    starts, ends, lows, highs, dst_days = [], [], set(), set(), []
    for year in FIT_YEARS:
        days = noon_offsets(zone, year)
        offs = sorted({o for _, o in days})
        if len(offs) == 1:
            lows.add(offs[0])
            continue
        if len(offs) > 2:
            raise SystemExit(f"{zone_name}: {len(offs)} offsets in {year}")
        lo, hi = offs
        lows.add(lo)
        highs.add(hi)
        n_hi = sum(1 for _, o in days if o == hi)
        dst_days.append(n_hi)
        s = [d for (d, o), (_, p) in zip(days[1:], days) if o == hi and p == lo]
        e = [d for (d, o), (_, p) in zip(days[1:], days) if o == lo and p == hi]
        if s:
            starts.append(s[0])
        if e:
            ends.append(e[-1])
    if not highs:
        (lo,) = lows
        return lo, 0, 0, 0.0, ""
    if len(lows) != 1 or len(highs) != 1:
        raise SystemExit(f"{zone_name}: offsets change over the years checked")
    (lo,), (hi,) = lows, highs
    years_with_dst = len(dst_days)
    if years_with_dst * 2 < len(FIT_YEARS):
        return lo, 0, 0, 0.0, "daylight saving in only a few of the years checked"
    mean_dst = sum(dst_days) / years_with_dst
    if mean_dst > 270:
        return hi, 0, 0, 0.0, "summer offset kept for most of the year; the short break is not shown"

    def best(changes):
        score = {}
        for r, f in RULES.items():
            score[r] = sum(abs((f(d.year) - d).days) for d in changes)
        r = min(score, key=lambda k: (score[k], k))
        return r, score[r]

    rs, miss_s = best(starts)
    re_, miss_e = best(ends)
    miss = (miss_s + miss_e) / years_with_dst
    note = ""
    if hi - lo != 60:
        note = f"summer time moves the clock by {hi - lo} minutes; the rules give 60"
    if miss >= mean_dst:
        return lo, 0, 0, 0.0, "no rule comes close to the real change dates"
    return lo, rs, re_, miss, note


# ---------------------------------------------------------------- countries

COUNTRY_NAMES = {
    # Shorter everyday names where iso-codes has only the formal one.
    "BN": "Brunei",
    "CD": "Democratic Republic of the Congo",
    "CG": "Republic of the Congo",
    "FK": "Falkland Islands",
    "FM": "Micronesia",
    "PS": "Palestine",
    "RU": "Russia",
    "VA": "Vatican City",
    "VG": "British Virgin Islands",
    "VI": "U.S. Virgin Islands",
}

EXTRA_CC_NAMES = {
    # Country-code domains without an ISO 3166-1 code of their own.
    "ac": "Ascension Island",
    "eu": "European Union",
    "su": "Soviet Union (former)",
    "uk": "United Kingdom",
}


def load_countries():
    with open(ISO3166, encoding="utf-8") as f:
        rows = json.load(f)["3166-1"]
    names = {}
    for row in rows:
        code = row["alpha_2"]
        names[code] = COUNTRY_NAMES.get(code, row.get("common_name", row["name"]))
    return names


def load_zone_coordinates():
    coords = {}
    with open(os.path.join(ZONEINFO, "zone.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cc, pos, zone = line.split("\t")[:3]
            coords[zone.strip()] = parse_iso6709(pos)
    return coords


def parse_iso6709(text):
    # +DDMM+DDDMM or +DDMMSS+DDDMMSS
    split = max(text.rfind("+"), text.rfind("-"))
    lat, lon = text[:split], text[split:]

    def conv(part, deg_digits):
        sign = -1 if part[0] == "-" else 1
        digits = part[1:]
        deg = int(digits[:deg_digits])
        mins = int(digits[deg_digits:deg_digits + 2])
        secs = int(digits[deg_digits + 2:] or 0)
        return sign * (deg + mins / 60 + secs / 3600)

    return conv(lat, 2), conv(lon, 3)


# ---------------------------------------------------------------- cities
# (city, country code, zone, latitude, longitude). Without coordinates the city is its
# zone's namesake and zone.tab gives its position. The first row is record 1, the city
# the world clock shows before the user has chosen one; the others follow by offset.

CITIES = [
    ("London", "GB", "Europe/London", None, None),
    # UTC-12 to UTC-9
    ("Baker Island", "UM", "Etc/GMT+12", 0.19, -176.48),
    ("Pago Pago", "AS", "Pacific/Pago_Pago", None, None),
    ("Alofi", "NU", "Pacific/Niue", None, None),
    ("Honolulu", "US", "Pacific/Honolulu", None, None),
    ("Papeete", "PF", "Pacific/Tahiti", None, None),
    ("Avarua", "CK", "Pacific/Rarotonga", None, None),
    ("Adak", "US", "America/Adak", None, None),
    ("Taiohae", "PF", "Pacific/Marquesas", None, None),
    ("Anchorage", "US", "America/Anchorage", None, None),
    # UTC-8
    ("Los Angeles", "US", "America/Los_Angeles", None, None),
    ("San Francisco", "US", "America/Los_Angeles", 37.77, -122.42),
    ("Seattle", "US", "America/Los_Angeles", 47.61, -122.33),
    ("Vancouver", "CA", "America/Vancouver", None, None),
    ("Tijuana", "MX", "America/Tijuana", None, None),
    # UTC-7
    ("Denver", "US", "America/Denver", None, None),
    ("Salt Lake City", "US", "America/Denver", 40.76, -111.89),
    ("Phoenix", "US", "America/Phoenix", None, None),
    ("Edmonton", "CA", "America/Edmonton", None, None),
    ("Calgary", "CA", "America/Edmonton", 51.05, -114.07),
    ("Hermosillo", "MX", "America/Hermosillo", None, None),
    ("Ciudad Juárez", "MX", "America/Ciudad_Juarez", None, None),
    # UTC-6
    ("Chicago", "US", "America/Chicago", None, None),
    ("Houston", "US", "America/Chicago", 29.76, -95.37),
    ("Dallas", "US", "America/Chicago", 32.78, -96.80),
    ("Winnipeg", "CA", "America/Winnipeg", None, None),
    ("Regina", "CA", "America/Regina", None, None),
    ("Mexico City", "MX", "America/Mexico_City", None, None),
    ("Guadalajara", "MX", "America/Mexico_City", 20.67, -103.35),
    ("Monterrey", "MX", "America/Monterrey", None, None),
    ("Guatemala City", "GT", "America/Guatemala", None, None),
    ("Belize City", "BZ", "America/Belize", None, None),
    ("San Salvador", "SV", "America/El_Salvador", None, None),
    ("Tegucigalpa", "HN", "America/Tegucigalpa", None, None),
    ("Managua", "NI", "America/Managua", None, None),
    ("San José", "CR", "America/Costa_Rica", None, None),
    ("Hanga Roa", "CL", "Pacific/Easter", None, None),
    # UTC-5
    ("New York", "US", "America/New_York", None, None),
    ("Washington, D.C.", "US", "America/New_York", 38.90, -77.04),
    ("Boston", "US", "America/New_York", 42.36, -71.06),
    ("Philadelphia", "US", "America/New_York", 39.95, -75.17),
    ("Atlanta", "US", "America/New_York", 33.75, -84.39),
    ("Miami", "US", "America/New_York", 25.76, -80.19),
    ("Detroit", "US", "America/Detroit", None, None),
    ("Indianapolis", "US", "America/Indiana/Indianapolis", None, None),
    ("Toronto", "CA", "America/Toronto", None, None),
    ("Montreal", "CA", "America/Toronto", 45.50, -73.57),
    ("Ottawa", "CA", "America/Toronto", 45.42, -75.70),
    ("Havana", "CU", "America/Havana", None, None),
    ("Nassau", "BS", "America/Nassau", None, None),
    ("Kingston", "JM", "America/Jamaica", None, None),
    ("Port-au-Prince", "HT", "America/Port-au-Prince", None, None),
    ("Cancún", "MX", "America/Cancun", None, None),
    ("Panama City", "PA", "America/Panama", None, None),
    ("Bogotá", "CO", "America/Bogota", None, None),
    ("Quito", "EC", "America/Guayaquil", -0.18, -78.47),
    ("Guayaquil", "EC", "America/Guayaquil", None, None),
    ("Lima", "PE", "America/Lima", None, None),
    ("Rio Branco", "BR", "America/Rio_Branco", None, None),
    # UTC-4
    ("Halifax", "CA", "America/Halifax", None, None),
    ("Hamilton", "BM", "Atlantic/Bermuda", None, None),
    ("Santo Domingo", "DO", "America/Santo_Domingo", None, None),
    ("San Juan", "PR", "America/Puerto_Rico", None, None),
    ("Bridgetown", "BB", "America/Barbados", None, None),
    ("Port of Spain", "TT", "America/Port_of_Spain", None, None),
    ("Caracas", "VE", "America/Caracas", None, None),
    ("Georgetown", "GY", "America/Guyana", None, None),
    ("Manaus", "BR", "America/Manaus", None, None),
    ("La Paz", "BO", "America/La_Paz", None, None),
    ("Santiago", "CL", "America/Santiago", None, None),
    # UTC-3:30 and UTC-3
    ("St. John's", "CA", "America/St_Johns", None, None),
    ("Saint-Pierre", "PM", "America/Miquelon", 46.78, -56.18),
    ("Buenos Aires", "AR", "America/Argentina/Buenos_Aires", None, None),
    ("Montevideo", "UY", "America/Montevideo", None, None),
    ("Asunción", "PY", "America/Asuncion", None, None),
    ("São Paulo", "BR", "America/Sao_Paulo", None, None),
    ("Rio de Janeiro", "BR", "America/Sao_Paulo", -22.91, -43.17),
    ("Brasília", "BR", "America/Sao_Paulo", -15.79, -47.88),
    ("Salvador", "BR", "America/Bahia", None, None),
    ("Recife", "BR", "America/Recife", None, None),
    ("Cayenne", "GF", "America/Cayenne", None, None),
    ("Paramaribo", "SR", "America/Paramaribo", None, None),
    ("Stanley", "FK", "Atlantic/Stanley", None, None),
    ("Punta Arenas", "CL", "America/Punta_Arenas", None, None),
    # UTC-2 and UTC-1
    ("Nuuk", "GL", "America/Nuuk", None, None),
    ("Fernando de Noronha", "BR", "America/Noronha", None, None),
    ("Ponta Delgada", "PT", "Atlantic/Azores", None, None),
    ("Praia", "CV", "Atlantic/Cape_Verde", None, None),
    # UTC+0
    ("Edinburgh", "GB", "Europe/London", 55.95, -3.19),
    ("Dublin", "IE", "Europe/Dublin", None, None),
    ("Lisbon", "PT", "Europe/Lisbon", None, None),
    ("Las Palmas de Gran Canaria", "ES", "Atlantic/Canary", 28.12, -15.43),
    ("Reykjavík", "IS", "Atlantic/Reykjavik", None, None),
    ("Dakar", "SN", "Africa/Dakar", None, None),
    ("Bamako", "ML", "Africa/Bamako", None, None),
    ("Freetown", "SL", "Africa/Freetown", None, None),
    ("Monrovia", "LR", "Africa/Monrovia", None, None),
    ("Abidjan", "CI", "Africa/Abidjan", None, None),
    ("Accra", "GH", "Africa/Accra", None, None),
    # UTC+1
    ("Casablanca", "MA", "Africa/Casablanca", None, None),
    ("Rabat", "MA", "Africa/Casablanca", 34.02, -6.84),
    ("Madrid", "ES", "Europe/Madrid", None, None),
    ("Barcelona", "ES", "Europe/Madrid", 41.39, 2.17),
    ("Paris", "FR", "Europe/Paris", None, None),
    ("Brussels", "BE", "Europe/Brussels", None, None),
    ("Amsterdam", "NL", "Europe/Amsterdam", None, None),
    ("Luxembourg", "LU", "Europe/Luxembourg", None, None),
    ("Berlin", "DE", "Europe/Berlin", None, None),
    ("Hamburg", "DE", "Europe/Berlin", 53.55, 10.00),
    ("Cologne", "DE", "Europe/Berlin", 50.94, 6.96),
    ("Frankfurt", "DE", "Europe/Berlin", 50.11, 8.68),
    ("Munich", "DE", "Europe/Berlin", 48.14, 11.58),
    ("Zürich", "CH", "Europe/Zurich", None, None),
    ("Geneva", "CH", "Europe/Zurich", 46.20, 6.15),
    ("Vienna", "AT", "Europe/Vienna", None, None),
    ("Rome", "IT", "Europe/Rome", None, None),
    ("Milan", "IT", "Europe/Rome", 45.46, 9.19),
    ("Valletta", "MT", "Europe/Malta", None, None),
    ("Copenhagen", "DK", "Europe/Copenhagen", None, None),
    ("Oslo", "NO", "Europe/Oslo", None, None),
    ("Stockholm", "SE", "Europe/Stockholm", None, None),
    ("Warsaw", "PL", "Europe/Warsaw", None, None),
    ("Prague", "CZ", "Europe/Prague", None, None),
    ("Bratislava", "SK", "Europe/Bratislava", None, None),
    ("Budapest", "HU", "Europe/Budapest", None, None),
    ("Ljubljana", "SI", "Europe/Ljubljana", None, None),
    ("Zagreb", "HR", "Europe/Zagreb", None, None),
    ("Sarajevo", "BA", "Europe/Sarajevo", None, None),
    ("Belgrade", "RS", "Europe/Belgrade", None, None),
    ("Podgorica", "ME", "Europe/Podgorica", None, None),
    ("Skopje", "MK", "Europe/Skopje", None, None),
    ("Tirana", "AL", "Europe/Tirane", None, None),
    ("Algiers", "DZ", "Africa/Algiers", None, None),
    ("Tunis", "TN", "Africa/Tunis", None, None),
    ("Lagos", "NG", "Africa/Lagos", None, None),
    ("Douala", "CM", "Africa/Douala", None, None),
    ("Brazzaville", "CG", "Africa/Brazzaville", None, None),
    ("Kinshasa", "CD", "Africa/Kinshasa", None, None),
    ("Luanda", "AO", "Africa/Luanda", None, None),
    # UTC+2
    ("Helsinki", "FI", "Europe/Helsinki", None, None),
    ("Tallinn", "EE", "Europe/Tallinn", None, None),
    ("Riga", "LV", "Europe/Riga", None, None),
    ("Vilnius", "LT", "Europe/Vilnius", None, None),
    ("Kaliningrad", "RU", "Europe/Kaliningrad", None, None),
    ("Kyiv", "UA", "Europe/Kyiv", None, None),
    ("Chisinau", "MD", "Europe/Chisinau", None, None),
    ("Bucharest", "RO", "Europe/Bucharest", None, None),
    ("Sofia", "BG", "Europe/Sofia", None, None),
    ("Athens", "GR", "Europe/Athens", None, None),
    ("Nicosia", "CY", "Asia/Nicosia", None, None),
    ("Beirut", "LB", "Asia/Beirut", None, None),
    ("Jerusalem", "IL", "Asia/Jerusalem", None, None),
    ("Tel Aviv", "IL", "Asia/Jerusalem", 32.08, 34.78),
    ("Gaza", "PS", "Asia/Gaza", None, None),
    ("Cairo", "EG", "Africa/Cairo", None, None),
    ("Alexandria", "EG", "Africa/Cairo", 31.20, 29.92),
    ("Tripoli", "LY", "Africa/Tripoli", None, None),
    ("Khartoum", "SD", "Africa/Khartoum", None, None),
    ("Kigali", "RW", "Africa/Kigali", None, None),
    ("Lusaka", "ZM", "Africa/Lusaka", None, None),
    ("Harare", "ZW", "Africa/Harare", None, None),
    ("Maputo", "MZ", "Africa/Maputo", None, None),
    ("Gaborone", "BW", "Africa/Gaborone", None, None),
    ("Windhoek", "NA", "Africa/Windhoek", None, None),
    ("Johannesburg", "ZA", "Africa/Johannesburg", None, None),
    ("Cape Town", "ZA", "Africa/Johannesburg", -33.92, 18.42),
    # UTC+3 and UTC+3:30
    ("Moscow", "RU", "Europe/Moscow", None, None),
    ("Saint Petersburg", "RU", "Europe/Moscow", 59.94, 30.32),
    ("Minsk", "BY", "Europe/Minsk", None, None),
    ("Istanbul", "TR", "Europe/Istanbul", None, None),
    ("Ankara", "TR", "Europe/Istanbul", 39.93, 32.86),
    ("Damascus", "SY", "Asia/Damascus", None, None),
    ("Amman", "JO", "Asia/Amman", None, None),
    ("Baghdad", "IQ", "Asia/Baghdad", None, None),
    ("Kuwait City", "KW", "Asia/Kuwait", None, None),
    ("Riyadh", "SA", "Asia/Riyadh", None, None),
    ("Jeddah", "SA", "Asia/Riyadh", 21.49, 39.19),
    ("Manama", "BH", "Asia/Bahrain", None, None),
    ("Doha", "QA", "Asia/Qatar", None, None),
    ("Sana'a", "YE", "Asia/Aden", 15.37, 44.19),
    ("Asmara", "ER", "Africa/Asmara", None, None),
    ("Djibouti", "DJ", "Africa/Djibouti", None, None),
    ("Addis Ababa", "ET", "Africa/Addis_Ababa", None, None),
    ("Mogadishu", "SO", "Africa/Mogadishu", None, None),
    ("Nairobi", "KE", "Africa/Nairobi", None, None),
    ("Kampala", "UG", "Africa/Kampala", None, None),
    ("Dar es Salaam", "TZ", "Africa/Dar_es_Salaam", None, None),
    ("Antananarivo", "MG", "Indian/Antananarivo", None, None),
    ("Tehran", "IR", "Asia/Tehran", None, None),
    # UTC+4 and UTC+4:30
    ("Dubai", "AE", "Asia/Dubai", None, None),
    ("Abu Dhabi", "AE", "Asia/Dubai", 24.45, 54.38),
    ("Muscat", "OM", "Asia/Muscat", None, None),
    ("Baku", "AZ", "Asia/Baku", None, None),
    ("Tbilisi", "GE", "Asia/Tbilisi", None, None),
    ("Yerevan", "AM", "Asia/Yerevan", None, None),
    ("Samara", "RU", "Europe/Samara", None, None),
    ("Port Louis", "MU", "Indian/Mauritius", None, None),
    ("Victoria", "SC", "Indian/Mahe", None, None),
    ("Kabul", "AF", "Asia/Kabul", None, None),
    # UTC+5 to UTC+5:45
    ("Karachi", "PK", "Asia/Karachi", None, None),
    ("Lahore", "PK", "Asia/Karachi", 31.55, 74.34),
    ("Islamabad", "PK", "Asia/Karachi", 33.69, 73.06),
    ("Tashkent", "UZ", "Asia/Tashkent", None, None),
    ("Dushanbe", "TJ", "Asia/Dushanbe", None, None),
    ("Ashgabat", "TM", "Asia/Ashgabat", None, None),
    ("Almaty", "KZ", "Asia/Almaty", None, None),
    ("Astana", "KZ", "Asia/Almaty", 51.17, 71.43),
    ("Yekaterinburg", "RU", "Asia/Yekaterinburg", None, None),
    ("Malé", "MV", "Indian/Maldives", None, None),
    ("New Delhi", "IN", "Asia/Kolkata", 28.61, 77.21),
    ("Mumbai", "IN", "Asia/Kolkata", 19.08, 72.88),
    ("Kolkata", "IN", "Asia/Kolkata", None, None),
    ("Chennai", "IN", "Asia/Kolkata", 13.08, 80.27),
    ("Bengaluru", "IN", "Asia/Kolkata", 12.97, 77.59),
    ("Colombo", "LK", "Asia/Colombo", None, None),
    ("Kathmandu", "NP", "Asia/Kathmandu", None, None),
    # UTC+6 and UTC+6:30
    ("Dhaka", "BD", "Asia/Dhaka", None, None),
    ("Thimphu", "BT", "Asia/Thimphu", None, None),
    ("Bishkek", "KG", "Asia/Bishkek", None, None),
    ("Omsk", "RU", "Asia/Omsk", None, None),
    ("Ürümqi", "CN", "Asia/Urumqi", None, None),
    ("Yangon", "MM", "Asia/Yangon", None, None),
    ("West Island", "CC", "Indian/Cocos", None, None),
    # UTC+7
    ("Bangkok", "TH", "Asia/Bangkok", None, None),
    ("Vientiane", "LA", "Asia/Vientiane", None, None),
    ("Phnom Penh", "KH", "Asia/Phnom_Penh", None, None),
    ("Hanoi", "VN", "Asia/Ho_Chi_Minh", 21.03, 105.85),
    ("Ho Chi Minh City", "VN", "Asia/Ho_Chi_Minh", None, None),
    ("Jakarta", "ID", "Asia/Jakarta", None, None),
    ("Novosibirsk", "RU", "Asia/Novosibirsk", None, None),
    ("Krasnoyarsk", "RU", "Asia/Krasnoyarsk", None, None),
    # UTC+8 and UTC+8:45
    ("Beijing", "CN", "Asia/Shanghai", 39.90, 116.40),
    ("Shanghai", "CN", "Asia/Shanghai", None, None),
    ("Guangzhou", "CN", "Asia/Shanghai", 23.13, 113.26),
    ("Shenzhen", "CN", "Asia/Shanghai", 22.54, 114.06),
    ("Chongqing", "CN", "Asia/Shanghai", 29.56, 106.55),
    ("Hong Kong", "HK", "Asia/Hong_Kong", None, None),
    ("Macau", "MO", "Asia/Macau", None, None),
    ("Taipei", "TW", "Asia/Taipei", None, None),
    ("Manila", "PH", "Asia/Manila", None, None),
    ("Singapore", "SG", "Asia/Singapore", None, None),
    ("Kuala Lumpur", "MY", "Asia/Kuala_Lumpur", None, None),
    ("Bandar Seri Begawan", "BN", "Asia/Brunei", None, None),
    ("Makassar", "ID", "Asia/Makassar", None, None),
    ("Denpasar", "ID", "Asia/Makassar", -8.65, 115.22),
    ("Perth", "AU", "Australia/Perth", None, None),
    ("Irkutsk", "RU", "Asia/Irkutsk", None, None),
    ("Ulaanbaatar", "MN", "Asia/Ulaanbaatar", None, None),
    ("Eucla", "AU", "Australia/Eucla", None, None),
    # UTC+9 and UTC+9:30
    ("Tokyo", "JP", "Asia/Tokyo", None, None),
    ("Osaka", "JP", "Asia/Tokyo", 34.69, 135.50),
    ("Seoul", "KR", "Asia/Seoul", None, None),
    ("Busan", "KR", "Asia/Seoul", 35.18, 129.08),
    ("Pyongyang", "KP", "Asia/Pyongyang", None, None),
    ("Yakutsk", "RU", "Asia/Yakutsk", None, None),
    ("Jayapura", "ID", "Asia/Jayapura", None, None),
    ("Dili", "TL", "Asia/Dili", None, None),
    ("Koror", "PW", "Pacific/Palau", None, None),
    ("Darwin", "AU", "Australia/Darwin", None, None),
    ("Adelaide", "AU", "Australia/Adelaide", None, None),
    # UTC+10 and UTC+10:30
    ("Brisbane", "AU", "Australia/Brisbane", None, None),
    ("Sydney", "AU", "Australia/Sydney", None, None),
    ("Canberra", "AU", "Australia/Sydney", -35.28, 149.13),
    ("Melbourne", "AU", "Australia/Melbourne", None, None),
    ("Hobart", "AU", "Australia/Hobart", None, None),
    ("Vladivostok", "RU", "Asia/Vladivostok", None, None),
    ("Hagåtña", "GU", "Pacific/Guam", None, None),
    ("Port Moresby", "PG", "Pacific/Port_Moresby", None, None),
    ("Lord Howe Island", "AU", "Australia/Lord_Howe", None, None),
    # UTC+11
    ("Nouméa", "NC", "Pacific/Noumea", None, None),
    ("Honiara", "SB", "Pacific/Guadalcanal", None, None),
    ("Port Vila", "VU", "Pacific/Efate", None, None),
    ("Kingston", "NF", "Pacific/Norfolk", None, None),
    ("Yuzhno-Sakhalinsk", "RU", "Asia/Sakhalin", None, None),
    ("Magadan", "RU", "Asia/Magadan", None, None),
    # UTC+12 and UTC+12:45
    ("Auckland", "NZ", "Pacific/Auckland", None, None),
    ("Wellington", "NZ", "Pacific/Auckland", -41.29, 174.78),
    ("Waitangi", "NZ", "Pacific/Chatham", None, None),
    ("Suva", "FJ", "Pacific/Fiji", None, None),
    ("Funafuti", "TV", "Pacific/Funafuti", None, None),
    ("Tarawa", "KI", "Pacific/Tarawa", None, None),
    ("Majuro", "MH", "Pacific/Majuro", None, None),
    ("Petropavlovsk-Kamchatsky", "RU", "Asia/Kamchatka", None, None),
    # UTC+13 and UTC+14
    ("Nuku'alofa", "TO", "Pacific/Tongatapu", None, None),
    ("Apia", "WS", "Pacific/Apia", None, None),
    ("Fakaofo", "TK", "Pacific/Fakaofo", None, None),
    ("Kanton", "KI", "Pacific/Kanton", None, None),
    ("Kiritimati", "KI", "Pacific/Kiritimati", None, None),
]

# Standard offsets (minutes) in use; the list must name a city for every one.
OFFSETS_IN_USE = [
    -720, -660, -600, -570, -540, -480, -420, -360, -300, -240, -210, -180, -120, -60,
    0, 60, 120, 180, 210, 240, 270, 300, 330, 345, 360, 390, 420, 480, 525, 540, 570,
    600, 630, 660, 720, 765, 780, 840,
]


def bias_text(minutes):
    text = f"{minutes / 60:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# ---------------------------------------------------------------- time servers
# Daytime (RFC 867, TCP port 13) servers of the US National Institute of Standards and
# Technology. Their answer is "JJJJJ YY-MM-DD HH:MM:SS TT L H msADV UTC(NIST) *" (type 0).
# The address is the one last published; a blank address makes the program look the
# name up (the round-robin name has no fixed address).

TIME_SERVERS = [
    ("time.nist.gov", "", "NIST, any server (round robin)", 0),
    ("time-a-g.nist.gov", "129.6.15.28", "NIST Gaithersburg, Maryland (a)", 0),
    ("time-b-g.nist.gov", "129.6.15.29", "NIST Gaithersburg, Maryland (b)", 0),
    ("time-c-g.nist.gov", "129.6.15.30", "NIST Gaithersburg, Maryland (c)", 0),
    ("time-d-g.nist.gov", "129.6.15.27", "NIST Gaithersburg, Maryland (d)", 0),
    ("time-e-g.nist.gov", "129.6.15.26", "NIST Gaithersburg, Maryland (e)", 0),
    ("time-a-wwv.nist.gov", "132.163.97.1", "NIST WWV, Fort Collins, Colorado (a)", 0),
    ("time-b-wwv.nist.gov", "132.163.97.2", "NIST WWV, Fort Collins, Colorado (b)", 0),
    ("time-c-wwv.nist.gov", "132.163.97.3", "NIST WWV, Fort Collins, Colorado (c)", 0),
    ("time-d-wwv.nist.gov", "132.163.97.4", "NIST WWV, Fort Collins, Colorado (d)", 0),
    ("time-e-wwv.nist.gov", "132.163.97.6", "NIST WWV, Fort Collins, Colorado (e)", 0),
    ("time-a-b.nist.gov", "132.163.96.1", "NIST Boulder, Colorado (a)", 0),
    ("time-b-b.nist.gov", "132.163.96.2", "NIST Boulder, Colorado (b)", 0),
    ("time-c-b.nist.gov", "132.163.96.3", "NIST Boulder, Colorado (c)", 0),
    ("time-d-b.nist.gov", "132.163.96.4", "NIST Boulder, Colorado (d)", 0),
    ("time-e-b.nist.gov", "132.163.96.6", "NIST Boulder, Colorado (e)", 0),
    ("utcnist.colorado.edu", "128.138.140.44", "University of Colorado, Boulder", 0),
    ("utcnist2.colorado.edu", "128.138.141.172", "University of Colorado, Boulder (2)", 0),
]

# ---------------------------------------------------------------- top-level domains
# Generic domains: the original ones, the sponsored ones and a few widely used newer
# ones. Record 1 is the domain the network tools offer before the user has chosen one.

GENERIC_TLDS = [
    ("com", "Commercial organisations"),
    ("net", "Network providers"),
    ("org", "Non-profit organisations"),
    ("edu", "US educational institutions"),
    ("gov", "US government"),
    ("mil", "US military"),
    ("int", "International treaty organisations"),
    ("arpa", "Internet infrastructure (reverse look-ups)"),
    ("info", "Information services"),
    ("biz", "Businesses"),
    ("name", "Individuals"),
    ("pro", "Licensed professionals"),
    ("aero", "Air-transport industry"),
    ("asia", "Asia-Pacific region"),
    ("cat", "Catalan language and culture"),
    ("coop", "Cooperatives"),
    ("jobs", "Employment"),
    ("mobi", "Mobile devices"),
    ("museum", "Museums"),
    ("post", "Postal services"),
    ("tel", "Contact information"),
    ("travel", "Travel industry"),
    ("xxx", "Adult entertainment"),
    ("app", "Applications"),
    ("blog", "Blogs"),
    ("cloud", "Cloud services"),
    ("dev", "Software development"),
    ("online", "Online presence"),
    ("shop", "Online shops"),
    ("site", "Web sites"),
    ("store", "Stores"),
    ("tech", "Technology"),
    ("xyz", "General use"),
]

# Country codes open to anyone and widely used as generic names.
BOTH_TLDS = {"ai", "cc", "co", "fm", "io", "me", "nu", "tk", "tv", "ws"}


def delegated_tlds():
    """ASCII top-level domains of the ICANN part of the public suffix list."""
    names = set()
    with open(PSL, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if "===END ICANN DOMAINS===" in line:
                break
            if not line or line.startswith("//"):
                continue
            name = line.lstrip("!*.")
            if "." not in name and name.isascii():
                names.add(name)
    return names


# ---------------------------------------------------------------- output

def package_version(name):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                             capture_output=True, text=True, check=True)
        return out.stdout.strip() or "unknown"
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def build(report=False):
    countries = load_countries()
    coords = load_zone_coordinates()

    cities = []
    offsets_seen = set()
    notes = []
    for name, cc, zone, lat, lon in CITIES:
        if lat is None:
            if zone not in coords:
                raise SystemExit(f"{name}: no coordinates for {zone}")
            lat, lon = coords[zone]
        bias, start, end, miss, note = zone_rules(zone)
        offsets_seen.add(bias)
        x, y = map_pos(lat, lon)
        cities.append((name, countries[cc], bias_text(bias), start, end, x, y))
        if note:
            notes.append(f"{name}: {note}")
        if report and start:
            print(f"{name:28} {zone:32} rules {start:2}/{end:<2} miss {miss:4.1f} days/year")
    missing = sorted(set(OFFSETS_IN_USE) - offsets_seen)
    if missing:
        raise SystemExit(f"no city for the offsets {missing}")
    head, rest = cities[0], cities[1:]
    rest.sort(key=lambda c: (float(c[2]), c[0]))
    cities = [head] + rest

    tlds = delegated_tlds()
    domains = []
    for name, descr in GENERIC_TLDS:
        if name not in tlds:
            raise SystemExit(f"generic domain {name} is not delegated")
        domains.append((name, descr, 0))
    cc_names = {k.lower(): v for k, v in countries.items()}
    cc_names.update(EXTRA_CC_NAMES)
    for name in sorted(t for t in tlds if len(t) == 2):
        if name not in cc_names:
            raise SystemExit(f"country-code domain {name} has no name")
        domains.append((name, cc_names[name], 2 if name in BOTH_TLDS else 1))

    if report:
        for n in notes:
            print("note:", n)
        print(f"{len(cities)} cities, {len(TIME_SERVERS)} time servers, {len(domains)} domains")

    tz_version = "unknown"
    try:
        with open(os.path.join(ZONEINFO, "tzdata.zi"), encoding="utf-8") as f:
            first = f.readline().split()
            if len(first) == 3 and first[1] == "version":
                tz_version = first[2]
    except OSError:
        pass

    lines = [
        "; BRONTEL list resource: cities, time servers and top-level domains.",
        "; Written by resources/data/make_brres.py from Debian's tzdata "
        f"{tz_version}, iso-codes {package_version('iso-codes')} and publicsuffix "
        f"{package_version('publicsuffix')}; do not edit by hand.",
        "; CityList: City|Country|Bias|Start|End|MapX|MapY. Bias = standard time minus UTC",
        ";   in hours; Start, End = daylight-saving rule numbers (0: none).",
        "; Map positions on the 450 x 230 world map, plate carree over the whole globe:",
        ";   x = floor((lon + 180) / 360 * 450), y = floor((90 - lat) / 180 * 230),",
        ";   clamped to 0..449 and 0..229.",
        "; TimeServerList: HostURL|HostIP|Name|Type (daytime, TCP port 13).",
        "; TopLevelDomainList: TopLevelName|Descr|Ripe (0 generic, 1 country code, 2 both).",
        "",
        "[KWS]",
        "WERT1=" + base64.b64encode(MARKER.encode("cp1252")).decode("ascii"),
        "",
    ]

    def section(title, records):
        out = [f"[{title}]"]
        for i, rec in enumerate(records, 1):
            fields = [str(f) if str(f) != "" else " " for f in rec]
            for f in fields:
                if "|" in f:
                    raise SystemExit(f"field with '|' in {title}: {rec}")
            line = f"{i}=" + "|".join(fields)
            if len(line) - len(f"{i}=") > MAX_LINE:
                raise SystemExit(f"line too long in {title}: {line}")
            out.append(line)
        keylist = sum(len(str(i)) + 1 for i in range(1, len(records) + 1))
        if keylist > MAX_KEYLIST:
            raise SystemExit(f"too many keys in {title}")
        out.append("")
        return out

    lines += section("CityList", cities)
    lines += section("TimeServerList", TIME_SERVERS)
    lines += section("TopLevelDomainList", domains)
    text = "\r\n".join(lines)
    return text.encode("cp1252")  # fails loudly on a character outside the code page


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--output", default=os.path.join(HERE, "BRRES.VNR"))
    ap.add_argument("--report", action="store_true")
    args = ap.parse_args()
    data = build(args.report)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output} ({len(data)} bytes)")


if __name__ == "__main__":
    sys.exit(main())
