#!/usr/bin/env python3
"""Writes the hand-made seed inputs into corpus/<target>/seed-*.

The fuzzers grow the corpus from these; `-merge=1` keeps it small (see
README.md). Run from anywhere: python3 fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)


def crlf(lines, end="\r\n"):
    return end.join(lines) + end


def parts(*chunks):
    """Every chunk but the last with a 16-bit little-endian length before it."""
    out = b""
    for c in chunks[:-1]:
        out += struct.pack("<H", len(c)) + c
    return out + chunks[-1]


# --- DOOR.SYS --------------------------------------------------------------
DOOR_SYS = [
    "COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "JOHN DOE",
    "ANYTOWN, US", "555-123-4567", "555-765-4321", "SECRET", "100", "15",
    "12/01/95", "3600", "60", "GR", "23", "N", "1,2,3", "1", "12/31/99", "42",
    "Z", "10", "20", "100", "1000", "01/01/70", "C:\\BBS", "C:\\BBS\\GEN",
    "SYSOP NAME", "JD", "02:00", "Y", "Y", "Y", "7", "0", "12/01/95", "13:45",
    "11:30", "50", "2", "300", "400", "A comment", "3", "5"]
assert len(DOOR_SYS) == 52
put("door_sys", "full", crlf(DOOR_SYS))
put("door_sys", "lf", crlf(DOOR_SYS, "\n"))
put("door_sys", "local", crlf(["local"] + DOOR_SYS[1:]))
put("door_sys", "short31", crlf(DOOR_SYS[:31]))
put("door_sys", "short2", crlf(DOOR_SYS[:2]))
put("door_sys", "com16", crlf(["COM16:"] + DOOR_SYS[1:19] + ["gr"]))
put("door_sys", "shortport", crlf(["C"] + DOOR_SYS[1:]))
put("door_sys", "nologon", crlf(DOOR_SYS[:43]))
put("door_sys", "ctrlz", crlf(DOOR_SYS[:12]) + "\x1a" + crlf(DOOR_SYS[12:]))
put("door_sys", "numbers", crlf(
    ["COM2:", "  9600  ", "-8", "2.5", "x"] + DOOR_SYS[5:14] +
    ["99999999999999999999", "-32769", "1", "", "3.5e9", "rip", "-0.5"] +
    DOOR_SYS[22:44] + ["9:5"] + DOOR_SYS[45:]))
put("door_sys", "empty", "")
put("door_sys", "cr_only", "\r" * 60)
put("door_sys", "longline", crlf(["COM1:", "2400"] + ["X" * 3000] * 2))

# --- DORINFOx.DEF (first byte: the x of the name) ---------------------------
DORINFO = ["FUZZ BBS", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", " 0", "JOHN",
           "DOE", "ANYTOWN, US", "1", "100", "60", "-1"]
put("dorinfo", "node1", "1" + crlf(DORINFO))
put("dorinfo", "nodeA", "A" + crlf(DORINFO))
put("dorinfo", "local", "2" + crlf(DORINFO[:3] + ["COM0", "0 BAUD"] +
                                   DORINFO[5:9] + ["0"] + DORINFO[10:12]))
put("dorinfo", "noblank", "3" + crlf(DORINFO[:4] + ["2400"] + DORINFO[5:]))
put("dorinfo", "short", "1" + crlf(DORINFO[:4]))
put("dorinfo", "shortport", "1" + crlf(DORINFO[:3] + ["CO"]))

# --- CALLINFO.BBS ---------------------------------------------------------
CALLINFO = ["JOHN DOE", "3", "ANYTOWN, US", "100", "60", "COLOR", "SECRET",
            "42", "5", "held10", "13:45 more", "1,2", "2", "1000", "100",
            "7", "555-123-4567", "03/15/96 21:30", "N", "Z", "03/01/96", "15",
            "23", "held24", "10", "20", "held27", "REMOTE", "COM1:",
            "01/01/70", "19200", "held32", "V.42bis MNP", "held34", "3",
            "held36"]
assert len(CALLINFO) == 36
put("callinfo", "full", crlf(CALLINFO))
put("callinfo", "short30", crlf(CALLINFO[:30]))
put("callinfo", "local", crlf(CALLINFO[:1] + ["5"] + CALLINFO[2:27] +
                              ["LOCAL", "COM0:"] + CALLINFO[29:]))
put("callinfo", "rate7", crlf(CALLINFO[:1] + ["7"] + CALLINFO[2:5] +
                              ["Color"] + CALLINFO[6:]))
put("callinfo", "shortport", crlf(CALLINFO[:28] + ["C1"]))

# --- SFDOORS.DAT ------------------------------------------------------------
SFDOORS = ["42", "JOHN DOE", "SECRET", "JOHN", "14400", "1", "60", "0",
           "held9", "TRUE", "100", "10", "20", "90", "3725", "30", "h17",
           "h18", "h19", "h20", "TRUE", "h22", "h23", "2", "0", "3", "1000",
           "100", "300", "400", "555-123-4567", "ANYTOWN, US", "held33"]
assert len(SFDOORS) == 33
put("sfdoors", "full", crlf(SFDOORS))
put("sfdoors", "local", crlf(SFDOORS[:4] + ["0"] + SFDOORS[5:9] + ["true"] +
                             SFDOORS[10:32]))
put("sfdoors", "bigsec", crlf(SFDOORS[:14] + ["99999999999", "-86400"] +
                              SFDOORS[16:]))
put("sfdoors", "short", crlf(SFDOORS[:5]))

# --- USERINFO.DAT -------------------------------------------------------------
USERINFO = ["JOHN DOE", "2400", "h3", "Y", "Y", "13:45:10", "h7", "60", "h9",
            "10", "11", "h12", "13", "h14", "JD", "h16", "17", "18",
            " 03/01/96 "]
assert len(USERINFO) == 19
put("userinfo", "full", crlf(USERINFO))
put("userinfo", "short", crlf(USERINFO[:6]))
put("userinfo", "nologon", crlf(USERINFO[:5] + ["1"]))

# --- GTUSER.BBS -----------------------------------------------------------
put("gtuser", "full", "A JOHN DOE X 14400,2400 ANSI 12/01/95 60 45 13:45\r\n")
put("gtuser", "local", "5 JOHN ; X LOCAL MONO 12/01/95 30 90 09:05\r\n")
put("gtuser", "digit", "#  JOHN  DOE  X  2400  ANSI  12/01/95  60  45  23:59")
put("gtuser", "fewblanks", "B JOHN DOE\r\n")
put("gtuser", "empty", "\r\n")

# --- TRIBBS.SYS -------------------------------------------------------------
TRIBBS = ["42", "JOHN DOE", "SECRET", "100", " N ", " Y ", "60",
          "555-123-4567", "ANYTOWN, US", "01/01/70", "2", "1", "14400",
          "19200", "held15", "Y", "FUZZ BBS", "  SYS OP  "]
assert len(TRIBBS) == 18
put("tribbs", "full", crlf(TRIBBS))
put("tribbs", "local", crlf(TRIBBS[:12] + ["0", "0"] + TRIBBS[14:17] +
                            ["SYSOP"]))
put("tribbs", "short", crlf(TRIBBS[:3]))


# --- PCBOARD.SYS, the users file and PCBOARD.DAT ----------------------------
def field(text, size):
    return text.encode("latin-1")[:size].ljust(size, b" ")


def pcboard_sys(record=1, baud="14400", node=3, port=b"1", graphics=b"Y",
                flag=b" ", size=128):
    r = b"".join([
        b"-1", b" 0", b"-1", b" 0", flag, b"-1", graphics, b"H",
        field("19200", 5), field(baud, 5), struct.pack("<h", record),
        field("JOHN", 15), field("SECRET", 12), struct.pack("<h", 825),
        struct.pack("<h", 5), b"13:45", struct.pack("<h", 90),
        struct.pack("<h", 100), b"1", b"\0" * 14, b" AB ",
        field("JOHN DOE", 25), struct.pack("<h", 60), bytes([node]),
        b"\0" * 13, port, b"\0\0"])
    assert len(r) == 128, len(r)
    return r[:size]


def users_record(seed=0):
    r = bytearray(b"\0" * 400)
    r[0:25] = field("JOHN DOE", 25)
    r[25:49] = field("ANYTOWN, US", 24)
    r[61:74] = field("555-765-4321", 13)
    r[74:87] = field("555-123-4567", 13)
    r[87:93] = b"951224"
    r[98] = ord("N")
    r[99] = ord("Z")
    r[101:107] = b"960301"
    r[107] = (100 + seed) % 256
    r[108:110] = struct.pack("<h", 15)
    r[110] = 23
    r[111:113] = struct.pack("<h", 10)
    r[113:115] = struct.pack("<h", 20)
    r[123:153] = field("A comment", 30)
    r[185:191] = b"991231"
    return bytes(r)


def dat_tail(flag78="-1", lock90="-1"):
    lines = [""] * 90  # lines 30..119
    lines[78 - 30] = flag78
    lines[90 - 30] = lock90
    return crlf(lines).encode("latin-1")


USERS2 = users_record(0) + users_record(1)
put("pcboard_sys", "record1", parts(pcboard_sys(), USERS2, dat_tail()))
put("pcboard_sys", "record2",
    parts(pcboard_sys(record=2, flag=b"S"), USERS2, dat_tail("0", "0")))
put("pcboard_sys", "pastend", parts(pcboard_sys(record=3), USERS2, b""))
put("pcboard_sys", "record0", parts(pcboard_sys(record=0), USERS2, b""))
put("pcboard_sys", "blankbaud", parts(pcboard_sys(baud=""), USERS2, b""))
put("pcboard_sys", "short", parts(pcboard_sys(size=100), USERS2, b""))
put("pcboard_sys", "mono", parts(pcboard_sys(graphics=b"N", port=b"x"),
                                 users_record(200)[:399] + b"\1", b""))


def users_sys(version, alias_switch=b"1", expert=1, size=None):
    n = 285 if version >= 1500 else 258
    r = bytearray(b"\0" * n)
    r[0:2] = struct.pack("<h", version)
    r[40:66] = b"JOHN DOE".ljust(26, b"\0")
    r[66:91] = field("ANYTOWN, US", 25)
    r[91:104] = b"SECRET\0\0\0\0\0\0\0"
    r[104:118] = field(" 555-765-4321", 14)
    r[118:132] = field("555-123-4567", 14)
    r[140] = expert
    r[141] = ord("Z")
    r[145:147] = struct.pack("<h", 100)
    r[147:149] = struct.pack("<h", 15)
    r[149] = 23
    r[150:152] = struct.pack("<h", 10)
    r[152:154] = struct.pack("<h", 20)
    r[154:158] = struct.pack("<i", 123456)
    r[158:189] = field("A comment", 31)
    r[220:222] = struct.pack("<h", 30)
    r[250:254] = struct.pack("<i", 7)
    r[254:258] = struct.pack("<i", 8)
    if n == 285:
        r[258:259] = alias_switch
        r[259:285] = b"JD".ljust(26, b"\0")
    return bytes(r if size is None else r[:size])


PCB = pcboard_sys()
put("users_sys", "v1499", parts(users_sys(1499), PCB, USERS2, dat_tail()))
put("users_sys", "v1500", parts(users_sys(1500), PCB, USERS2, dat_tail()))
put("users_sys", "noalias",
    parts(users_sys(1500, alias_switch=b"0", expert=ord("Y")),
          pcboard_sys(record=2), USERS2, dat_tail("0", "0")))
put("users_sys", "zeroalias", parts(users_sys(1600, alias_switch=b"\0"), PCB,
                                    USERS2, b""))
put("users_sys", "v1500short", parts(users_sys(1500, size=270), PCB, USERS2,
                                     b""))
put("users_sys", "shortpcb", parts(users_sys(1499), PCB[:127], USERS2, b""))
put("users_sys", "negative", parts(users_sys(-1), PCB, USERS2, b""))

# --- key decoder (0xFE d: d milliseconds pass) ------------------------------
KEYS = {
    "plain": b"\0hello\r\n\x7f\x08",
    "arrows": b"\0\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;5A",
    "fkeys": b"\0\x1bOP\x1bOQ\x1b[11~\x1b[15~\x1b[24~\x1b[[A\x1b[[E",
    "alt": b"\0\x1bx\x1bX\x1b1\x1b-\x1b=\x1b!\x1bO\xfe\x40",
    "lone_esc": b"\0\x1b\xfe\x10\xfe\x40a\x1b\x1b\x1b\xfe\xff",
    "utf8": "\0é€ü♪\u2591".encode("utf-8") + b"\xc3\x28\xed\xa0\x80\xf4\x90",
    "keypad": b"\0\x1bOM\x1bOp\x1bOy\x1bOj",
    "report": b"\0\x1b[12;40R\x1b[?1;2c\x1b[200~pasted\x1b[201~",
    "overlong": b"\0\x1b[" + b"1;" * 40 + b"A" + b"x",
    "added": b"\x01\x1b[11^\x1bOP\x1b[[A\x1b[11~",
    "fe": b"\0\xfe\xfe\xfe",
}
for name, data in KEYS.items():
    put("key_decoder", name, data)

# --- local screen (3 header bytes: cuts, window) ----------------------------
SCREEN = {
    "clear": b"\x2a\x00\x18\x1b[2JHello\r\nWorld",
    "colours": b"\x11\x00\x18\x1b[0;1;5;33;44mBright\x1b[7mRev\x1b[8mHid"
               b"\x1b[0m\x1b[30;47m",
    "position": b"\x35\x00\x18\x1b[10;20HX\x1b[5A\x1b[3C\x1b[2B\x1b[40D"
                b"\x1b[HY\x1b[25;80fZ",
    "saverestore": b"\x07\x00\x16\x1b[5;5Hab\x1b[s\x1b[20;1Hcd\x1b[ue\x1b[K",
    "wrap": b"\x1f\x00\x18" + b"0123456789" * 30,
    "scroll": b"\x0b\x00\x16" + b"line\n" * 40 + b"\x1b[23;1H\r\n\r\n",
    "window": b"\x05\x04\x0a" + b"abc\r\n" * 30,
    "huge": b"\x3c\x00\x18\x1b[99999;99999H\x1b[65535A\x1b[999999999C"
            b"\x1b[-5D",
    "manyparams": b"\x2d\x00\x18\x1b[" + b";".join(b"%d" % i for i in
                                                  range(40)) + b"m",
    "controls": b"\x13\x00\x18a\tb\x08\x08\x08c\x07\r\n\x00\x1a\x7f\xff",
    "broken": b"\x09\x00\x18\x1b[12\x1b[\x1b\x1b[1;2X\x1b]0;t\x07\x1b[?25l",
    "empty_params": b"\x21\x00\x18\x1b[;H\x1b[;;m\x1b[;5H\x1b[J\x1b[1J"
                    b"\x1b[2K\x1b[1K",
}
for name, data in SCREEN.items():
    put("local_screen", name, data)


# --- display text (10 header bytes, then texts, one per LF) -----------------
def show(text, flags=0, fg=11, bg=0, bits=0, row=1, col=1, start=1, fg2=7,
         bg2=1, lines=1):
    return bytes([flags, fg & 255, bg & 255, bits, row & 255, col & 255,
                  start, fg2, bg2, lines]) + text.encode("latin-1")


DISPLAY = {
    "version": show("Version: ^ 1.0^     Version Date: ^04/15/96^"),
    "blink": show("%^ACTIVE^", bits=0x01),
    "dark": show("*@dark@ *%{both}% %*}white} `green` ~blue~ |mag|"),
    "unpaired": show("an @ alone and a ^ too", bits=0x08),
    "nested": show("@outer ^inner^ still@ after", fg=14, bits=0x01),
    "literal": show("@not a code@", flags=0x10),
    "mono": show("{yellow} text", flags=0x02),
    "noansi": show("^red^ line\nsecond @line@", flags=0x01, bits=0x04),
    "local": show("@x@", flags=0x04, bits=0x06),
    "centre": show("123456789", bits=0x08, row=24, col=0),
    "long": show("X" * 81 + "@" * 50, bits=0x18, col=90),
    "case": show("MiXeD @CaSe@", bits=0x20, fg=-3, bg=9),
    "lower": show("MiXeD %*@CaSe@", bits=0x30, fg=99, bg=-1),
    "continue": show("Presents\nVersion: ^\n^", row=5, col=10),
    "newlines": show("%", row=22, flags=0x80, bits=0x04, lines=3),
    "codesoff": show("%^ACTIVE^", flags=0x20),
    "strview": show("*%*%*%@@@@", flags=0x40, start=5),
}
for name, data in DISPLAY.items():
    put("display_text", name, data)


# --- DOOR32.SYS ------------------------------------------------------------
DOOR32 = ["2", "7", "38400", "Mystic BBS 1.12", "42", "JOHN DOE", "JD", "100",
          "60", "1", "3"]
put("door32_sys", "telnet", crlf(DOOR32))
put("door32_sys", "lf", crlf(DOOR32, "\n"))
put("door32_sys", "stdio", crlf(["2", "0"] + DOOR32[2:]))
put("door32_sys", "serial", crlf(["1", "2"] + DOOR32[2:]))
put("door32_sys", "serial_out_of_range", crlf(["1", "16"] + DOOR32[2:]))
put("door32_sys", "local", crlf(["0", "0", "0"] + DOOR32[3:9] + ["0", "1"]))
put("door32_sys", "rip", crlf(DOOR32[:9] + ["3", "1"]))
put("door32_sys", "unknown_comm", crlf(["7", "-3"] + DOOR32[2:]))
put("door32_sys", "short", crlf(DOOR32[:5]))
put("door32_sys", "not_a_number", crlf(["telnet"] + DOOR32[1:]))
put("door32_sys", "empty", "")


# --- the configuration file (1 byte of switches, then DOOR.CFG and a drop
# file, SplitParts) ------------------------------------------------------------
def config(switches, lines, drop=b"", end="\r\n"):
    return bytes([switches]) + parts(crlf(lines, end).encode("latin-1"), drop)


DOOR_SYS_FILE = crlf(DOOR_SYS).encode("latin-1")
KIT = ["Test BBS", "Sam", "Sysop"]
CHECKS = ["qorvetta door", "C:\\IM.LOG", "C:\\KALIX001.LOG", "Y"]
put("configuration", "door_sys",
    config(0, ["C:\\DOOR.SYS"] + KIT + CHECKS, DOOR_SYS_FILE))
put("configuration", "lf",
    config(0, ["C:\\DOOR.SYS"] + KIT + CHECKS, DOOR_SYS_FILE, "\n"))
put("configuration", "substituted",
    config(0, ["%PCBDRIVE%%PCBDIR%DOOR.SYS"] + KIT + CHECKS, DOOR_SYS_FILE))
put("configuration", "gtuser",
    config(0, ["c:\\gtuser.bbs"] + KIT + ["2", "3"] + CHECKS,
           b"A JOHN DOE X 14400,2400 ANSI 12/01/95 60 45 13:45\r\n"))
put("configuration", "door32",
    config(2, ["C:\\DOOR32.SYS"] + KIT + CHECKS,
           crlf(DOOR32).encode("latin-1")))
put("configuration", "local", config(1, ["NONE"] + KIT + CHECKS))
put("configuration", "checks_off",
    config(4, ["C:\\DOOR.SYS"] + KIT + ["x", "NONE", "NONE", "N"],
           DOOR_SYS_FILE))
put("configuration", "trailing_blanks",
    config(8, ["C:\\DOOR.SYS  "] + KIT + ["x", "NONE ", "none", "y "],
           DOOR_SYS_FILE))
put("configuration", "short_kit", config(0, ["C:\\DOOR.SYS", "Test BBS"]))
put("configuration", "short_door", config(16, ["C:\\DOOR.SYS"] + KIT + ["x"],
                                          DOOR_SYS_FILE))
put("configuration", "unknown_kind", config(0, ["C:\\FOO.BAR"] + KIT + CHECKS))
put("configuration", "missing_drop_file",
    config(0, ["C:\\NODE9\\DOOR.SYS"] + KIT + CHECKS))
put("configuration", "ctrlz", bytes([0]) + parts(
    (crlf(["C:\\DOOR.SYS"] + KIT) + "\x1a" + crlf(CHECKS)).encode("latin-1"),
    DOOR_SYS_FILE))
put("configuration", "empty", bytes([0]))


# --- caller-ID and verifier logs (ten bytes: the number typed) ---------------
NUMBER = "5551234567"
put("caller_id_log", "match", NUMBER + crlf(
    ["DATE = 1201", "TIME = 1345", "NMBR = " + NUMBER, "NAME = JOHN DOE"]))
put("caller_id_log", "last_counts", NUMBER + crlf(
    ["NMBR = " + NUMBER, "NMBR = 5559999999"]))
put("caller_id_log", "out_of_area", NUMBER + crlf(["NMBR = OUT OF AREA"]))
put("caller_id_log", "private", NUMBER + crlf(["NMBR = PRIVATE #"], "\n"))
put("caller_id_log", "short_line", NUMBER + crlf(["xNMBR ="]))
put("caller_id_log", "none", NUMBER + crlf(["DATE = 1201", "NAME = X"]))
put("caller_id_log", "cr_only", NUMBER + crlf(["NMBR = " + NUMBER], "\r"))
put("caller_id_log", "ctrlz", NUMBER + "NMBR = " + NUMBER + "\x1a\r\n"
    "NMBR = 5550000000\r\n")
put("caller_id_log", "empty", NUMBER)

DASHED = "555-123-4567"
put("verifier_log", "recorded", NUMBER + crlf(
    ["12/01/95 13:45", "- Entered phone number " + DASHED + " (ok)",
     "- Called back"]))
put("verifier_log", "exact", NUMBER + crlf(
    ["- Entered phone number " + DASHED]))
put("verifier_log", "other_number", NUMBER + crlf(
    ["- Entered phone number 555-999-9999"]))
put("verifier_log", "indented", NUMBER + crlf(
    [" - Entered phone number " + DASHED]))
put("verifier_log", "short", NUMBER + crlf(["- Entered phone number 555-1"]))
put("verifier_log", "lf", NUMBER + crlf(
    ["x", "- Entered phone number " + DASHED], "\n"))
put("verifier_log", "ctrlz", NUMBER + "x\r\n\x1a- Entered phone number " +
    DASHED + "\r\n")
put("verifier_log", "empty", NUMBER)


# --- telnet (1 header byte: bit 0 announce, bits 1-7 piece size - 1; then the
# client's bytes and the door's, SplitParts) ----------------------------------
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


def telnet(header, client, door=b""):
    return bytes([header]) + parts(bytes(client), bytes(door))


put("telnet", "negotiation", telnet(1, [
    IAC, DO, 1, IAC, DO, 3, IAC, WILL, 24, IAC, WILL, 31, IAC, DO, 0,
    IAC, WILL, 0, IAC, DONT, 1] + list(b"hello\r\n")))
put("telnet", "subnegotiation", telnet(3, [
    IAC, SB, 24, 0] + list(b"XTERM") + [IAC, IAC, IAC, SE] + list(b"abc")))
put("telnet", "cr_nul", telnet(0, list(b"5551234567\r\0\r\n\rx"), b"\xff\r\n"))
put("telnet", "doubled_iac", telnet(8, [IAC, IAC, 65, IAC, 241, IAC, 246, 66],
                                    b"\xff\xffA"))
put("telnet", "repeated", telnet(0, [IAC, DO, 5] * 4 + [IAC, WILL, 5] * 4))
put("telnet", "split_command", telnet(0, [IAC, WILL, 1, IAC, SB, 1, IAC]))
put("telnet", "eight_bit", telnet(255, list(range(0, 255)), bytes(range(256))))
put("telnet", "command_flood", telnet(0, [IAC, 241] * 2100 + list(b"z")))

# --- caller input (1 header byte: bit 0 UTF-8, bit 1 typed mode) -------------
ESC = "\x1b"
put("caller_input", "raw_keys", b"\x00" + b"5551234567\r\x08\x7f")
put("caller_input", "raw_sequences", b"\x00" + (
    ESC + "[A" + ESC + "OP" + ESC + "[15~" + ESC + "[[A" + ESC + "[12;40R" +
    ESC + "x" + ESC + ESC + "[B" + ESC + "[" + "1" * 40 + "m").encode())
put("caller_input", "raw_utf8", b"\x01" + "é░▒▓│┤╡ ☺\u00a0".encode() +
    b"\xc3\x28\xe2\x82\xf0\x9f\x98\x80\xed\xa0\x80\xc0\xaf")
put("caller_input", "typed_cp437", b"\x02" + b"555\xb0\xf0\x00\x00\xf4\x0b\x27"
    b"x\xf3\x01\x00\xf8\x02\x00\xfa\x00\x00")
put("caller_input", "typed_utf8", b"\x03" + bytes(range(0x80, 0xf0)) +
    b"\xf4\x17\x4f\xf9\x00\x00abc\xf9\x01\x00")
put("caller_input", "typed_every_sequence", b"\x02" + b"".join(
    bytes([0xf0 + k, 7 * k, 13 * k]) + b"k" for k in range(16)))


# --- console protocol (1 byte: piece size - 1, then the stream) ---------------
def message(kind, payload):
    return kind.encode() + struct.pack("<I", len(payload)) + payload


def screen_header(row=1, col=1, visible=1, bells=0):
    return bytes([row, col, visible]) + struct.pack("<Q", bells)


SCREEN = message("F", screen_header(5, 10, 1, 3) + b"A\x1f" * 2000)
CHANGES = message("D", screen_header(25, 80, 0, 4) +
                  struct.pack("<HH", 81, 3) + b"x\x07y\x70z\x8f" +
                  struct.pack("<HH", 1999, 1) + b"!\x0c")
put("console_protocol", "screen_and_changes", b"\x06" + SCREEN + CHANGES)
put("console_protocol", "client", b"\x00" + message(
    "A", struct.pack("<HH", 50, 132) + b"xterm-256color") +
    message("K", b"\x00\x3b") + message("I", b"ls\r") +
    message("W", struct.pack("<HH", 0, 60000)) + message("Q", b""))
put("console_protocol", "hello", b"\x0f" + message(
    "H", bytes([2, 1]) + b"status" * 26) + message("B", b"the door has ended"))
put("console_protocol", "bad_changes", b"\x02" + message(
    "D", screen_header() + struct.pack("<HH", 1999, 2) + b"ab") +
    message("D", screen_header(26, 1)) + message("F", screen_header()))
put("console_protocol", "too_long", b"\x00" + b"O" +
    struct.pack("<I", 70000) + b"rest")
put("console_protocol", "bad_term", b"\x01" + message(
    "A", struct.pack("<HH", 25, 80) + b"xterm; rm -rf /"))
