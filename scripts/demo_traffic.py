#!/usr/bin/env python3
"""A day of a small network for scripts/run-demo.

  demo_traffic.py provision DEMO   loggers with positions and six weeks of history in t+
  demo_traffic.py store DEMO       the modem's SMS of the day: morning.txt (on the SIM at
                                   the start), later.txt (delivered during the day) and
                                   expected.txt (what the day must leave behind)
  demo_traffic.py counts DEMO      one line of key=value counts of the database
  demo_traffic.py summary DEMO     the summary table of the database
"""
import datetime
import random
import sqlite3
import sys

# Three repeaters (Kelvaron SMS units), each with its loggers:
# serial, reference, latitude, longitude, location.
REPEATERS = {
    12: ("+34600000012", [
        (1234, "Plaza Mayor", "41.3879", "2.1699", "Plaza Mayor 1"),
        (4080073, "Hydrant 7", "41.3860", "2.1750", "Calle del Agua 7"),
        (4080074, "Calle Sol 51", "41.3900", "2.1800", "Calle Sol 51"),
        (4080075, "Mercado", "41.3842", "2.1771", "Mercado central"),
        (4080076, "Escuela", "41.3921", "2.1725", "Avenida Escuela 3"),
    ]),
    34: ("+34600000034", [
        (5100001, "Depot North", "41.3990", "2.1650", "Deposito norte"),
        (5100002, "Ronda 12", "41.3965", "2.1702", "Ronda 12"),
        (5100003, "Puente", "41.3948", "2.1611", "Puente viejo"),
        (5100004, "Parque", "41.3979", "2.1588", "Parque del rio"),
    ]),
    57: ("+34600000057", [
        (6200001, "Estacion", "41.3811", "2.1633", "Estacion"),
        (6200002, "Hospital", "41.3790", "2.1690", "Hospital 2"),
        (6200003, "Cementerio", "41.3770", "2.1602", "Camino del cementerio"),
    ]),
}
# Leaking since the afternoon; never heard from today (missed); battery low.
LEAKING = {4080073, 5100003}
SILENT = {6200003}
BATTERY_LOW = {5100002}

TODAY = datetime.date.today()
DAY_ZERO = datetime.date(1899, 12, 30)


def connect(demo):
    con = sqlite3.connect(demo + "/t+.mdb", timeout=30)
    # The programs index references by their case fold; the references here
    # are ASCII, where Python's fold and the programs' agree.
    con.create_function("tplus_fold", 1, lambda t: None if t is None else t.casefold(),
                        deterministic=True)
    return con


def day_number(day):
    return (day - DAY_ZERO).days


def provision(demo):
    rng = random.Random(7)
    con = connect(demo)
    with con:
        for repeater, (phone, loggers) in REPEATERS.items():
            for serial, ref, lat, lng, place in loggers:
                con.execute(
                    "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, ubicacion, "
                    "nserierep, telefono, estado, nivel, dispersion, fecha) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
                    (serial, ref, lng, lat, place, repeater, phone.lstrip("+"),
                     rng.randint(5, 30), rng.randint(1, 8),
                     day_number(TODAY - datetime.timedelta(days=1))))
                for back in range(42, 0, -1):
                    day = TODAY - datetime.timedelta(days=back)
                    con.execute(
                        "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                        "dispersion, estado, fecha, telefono, ecurep) "
                        "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
                        (day_number(day), serial, ref, rng.randint(5, 30), rng.randint(1, 8),
                         day_number(day), phone.lstrip("+"), repeater))


def record(serial, status, level, spread, when):
    return ",00%04X%02X%02X%02X%02X4C%02X%02X%02X%02X%02X" % (
        serial & 0xFFFF, status, level, spread, serial >> 16, when.year % 100, when.month,
        when.day, when.hour, when.minute)


def report(repeater, records):
    return "vesk%04d,%02X" % (repeater, len(records)) + "".join(records)


def stamp(when):
    return when.strftime("%y/%m/%d,%H:%M:%S") + "+04"


def store(demo):
    rng = random.Random(11)
    sms = []  # (when, sender, text, kind)
    start = datetime.datetime.combine(TODAY, datetime.time(0, 0))
    good_records = 0
    for repeater, (phone, loggers) in REPEATERS.items():
        for hour in range(1, 24, 2):
            when = start + datetime.timedelta(hours=hour, minutes=rng.randint(0, 59))
            speaking = [l for l in loggers if l[0] not in SILENT]
            chosen = rng.sample(speaking, rng.randint(1, min(5, len(speaking))))
            records = []
            for serial, *_ in chosen:
                leak = serial in LEAKING and hour >= 13
                status = (0x20 if leak else 0) | (0x80 if serial in BATTERY_LOW else 0)
                level = rng.randint(60, 120) if leak else rng.randint(5, 30)
                records.append(record(serial, status, level, rng.randint(1, 20), when))
            sms.append((when, phone, report(repeater, records), "report"))
            good_records += len(records)
    # A report whose second record is garbled on the air: its status is "ZZ".
    when = start + datetime.timedelta(hours=9, minutes=5)
    bad = record(4080075, 0, 17, 4, when)
    bad = bad[:7] + "ZZ" + bad[9:]
    sms.append((when, "+34600000012",
                report(12, [record(4080074, 0, 12, 3, when), bad]), "bad record"))
    good_records += 1
    # Configuration reports: the key=value form and the fixed-width form.
    sms.append((start + datetime.timedelta(hours=6), "+34600000012",
                "ECU=0012RTC=%sNUM1=600111222NUM2=600111333PST=0800PDur=0APRT=1200PDay=7F"
                "RT=0930RD=05LSC=1FREQ=0060S/N=00000C" % start.strftime("%y/%m/%d,06:00"),
                "config"))
    sms.append((start + datetime.timedelta(hours=6, minutes=2), "+34600000034",
                "ECU=0034RTC=%sNUM1=600111222NUM2=600111444PST=0700PDur=0BPRT=1300PDay=7F"
                "RT=1000RD=03LSC=0FREQ=0030S/N=000022" % start.strftime("%y/%m/%d,06:02"),
                "config"))
    psr_fixed = ("1111111" + "08:00" + "12:00" + "010" + "0111110" + "09:30" + "1" +
                 "AAAAAAAA" + "BBBBBBBB" + "C" + "DDD" + "EEE" + "60" + "FFFFF" + "00000057")
    sms.append((start + datetime.timedelta(hours=6, minutes=4), "+34600000057",
                "PSR0039" + start.strftime("%y%m%d,06:04:00") + "<600111222><600111555>" +
                psr_fixed + "XY", "config"))
    # Channel alarms of the repeaters' inputs (channel, state code), one unreadable.
    for minutes, phone, channel, state in ((200, "+34600000012", "01", "05"),
                                           (410, "+34600000034", "02", "04"),
                                           (735, "+34600000057", "03", "07"),
                                           (900, "+34600000012", "02", "06"),
                                           (1210, "+34600000034", "01", "05")):
        when = start + datetime.timedelta(minutes=minutes)
        sms.append((when, phone, '%s Ch alarm "ABCDEFGHIJKLMNOP%s%sFFEE%02X%02X%02X"' % (
            when.strftime("%H:%M"), channel, state, when.day, when.month, when.year % 100),
            "alarm"))
    sms.append((start + datetime.timedelta(hours=15), "+34600000057",
                '15:00 Ch alarm "0000000000000000020' + '5ZZ00%02X%02X%02X"' % (
                    TODAY.day, TODAY.month, TODAY.year % 100), "unreadable alarm"))
    # Not for us: the network's balance notice.
    sms.append((start + datetime.timedelta(hours=8), "+34123", "Saldo restante 5,20 EUR",
                "other"))
    sms.sort()
    morning = [s for s in sms if s[0].hour < 12]
    later = [s for s in sms if s[0].hour >= 12]
    with open(demo + "/morning.txt", "w") as out:
        for index, (when, phone, text, _) in enumerate(morning, 1):
            out.write("%d\tREC UNREAD\t%s\t%s\t%s\n" % (index, phone, stamp(when), text))
    with open(demo + "/later.txt", "w") as out:
        for when, phone, text, _ in later:
            out.write("deliver\t%s\t%s\t%s\n" % (phone, stamp(when), text))
    kinds = {}
    for *_, kind in sms:
        kinds[kind] = kinds.get(kind, 0) + 1
    with open(demo + "/expected.txt", "w") as out:
        out.write("sms=%d morning=%d later=%d readings=%d %s\n" % (
            len(sms), len(morning), len(later), good_records,
            " ".join("%s=%d" % (k.replace(" ", "_"), v) for k, v in sorted(kinds.items()))))


def counts(demo):
    con = connect(demo)
    today = day_number(TODAY)
    readings = con.execute("SELECT COUNT(*) FROM Recepcion_Tplus WHERE fecha = ?",
                           (today,)).fetchone()[0]
    repeaters = con.execute("SELECT COUNT(*) FROM Repetidor").fetchone()[0]
    leak = con.execute("SELECT COUNT(*) FROM Tarvolin WHERE estado = 1").fetchone()[0]
    loggers = con.execute("SELECT COUNT(*) FROM Tarvolin").fetchone()[0]
    print("readings_today=%d repeaters=%d loggers=%d leak=%d" % (readings, repeaters, loggers,
                                                                leak))


def summary(demo):
    con = connect(demo)
    today = day_number(TODAY)
    print("  %-14s %-8s %-5s %-6s %-11s %s" % ("logger", "serial", "leak", "level", "last day",
                                             "readings today"))
    for ref, serial, leak, level, day in con.execute(
            "SELECT referencia_gis, nserie, estado, nivel, fecha FROM Tarvolin "
            "ORDER BY referencia_gis"):
        n = con.execute("SELECT COUNT(*) FROM Recepcion_Tplus WHERE nserie = ? AND fecha = ?",
                        (serial, today)).fetchone()[0]
        last = (DAY_ZERO + datetime.timedelta(days=day)).strftime("%d/%m/%Y") if day else "-"
        print("  %-14s %-8d %-5s %-6s %-11s %d" % (ref, serial, "yes" if leak else "no", level,
                                                  last, n))
    for row in con.execute("SELECT nserie, telefono, Ecu, freq FROM Repetidor ORDER BY telefono"):
        print("  repeater serial %s, phone %s, unit %s, frequency %s" % row)


if __name__ == "__main__":
    {"provision": provision, "store": store, "counts": counts, "summary": summary}[sys.argv[1]](
        sys.argv[2])
