"""Every exported EDS must be read by Python's configparser in strict mode
(no section or key twice), its object sections must follow the EDS naming
rule ([XXXX] or [XXXXsubY], X and Y hexadecimal), every object the lists name
must have its section, each object's SubNumber must count its sub-index
sections, and the sections listed in <name>.expect must be present.
Usage: check_eds_ini.py <samples folder>"""
import configparser
import glob
import os
import re
import sys

samples = sys.argv[1]
files = sorted(glob.glob(os.path.join(samples, "*.eds")))
if not files:
    print("no .eds files in", samples)
    sys.exit(1)
object_re = re.compile(r"^([0-9A-F]{4})(sub([0-9A-F]{1,2}))?$")
status = 0
for path in files:
    problems = []
    ini = configparser.ConfigParser(strict=True, interpolation=None)
    ini.optionxform = str
    try:
        with open(path, encoding="cp1252", newline="") as f:
            text = f.read()
        if "\r\n" not in text or text.replace("\r\n", "").count("\n"):
            problems.append("line ends are not CR LF")
        ini.read_string(text)
    except configparser.Error as e:
        print("strict INI reader rejects %s: %s" % (path, e))
        status = 1
        continue
    objects = {}
    for name in ini.sections():
        if name in ("FileInfo", "DeviceInfo", "Comments", "DummyUsage", "MandatoryObjects",
                    "OptionalObjects", "ManufacturerObjects"):
            continue
        m = object_re.match(name)
        if not m:
            problems.append("section [%s] is not an object section name" % name)
            continue
        index = int(m.group(1), 16)
        objects.setdefault(index, set())
        if m.group(3) is not None:
            objects[index].add(int(m.group(3), 16))
    for listing in ("MandatoryObjects", "OptionalObjects", "ManufacturerObjects"):
        count = int(ini[listing]["SupportedObjects"])
        for n in range(1, count + 1):
            index = int(ini[listing][str(n)], 16)
            if index not in objects:
                problems.append("[%s] names 0x%04X, which has no section" % (listing, index))
    for index, subs in objects.items():
        head = ini["%04X" % index]
        if "SubNumber" in head and int(head["SubNumber"]) != len(subs):
            problems.append("[%04X] SubNumber=%s but %d sub-index sections" % (index, head["SubNumber"], len(subs)))
        if subs and 0 not in subs:
            problems.append("[%04X] has no sub-index 0" % index)
    expect = os.path.splitext(path)[0] + ".expect"
    if os.path.exists(expect):
        for line in open(expect, encoding="utf-8"):
            name = line.strip()
            if name and not ini.has_section(name):
                problems.append("expected section [%s] is missing" % name)
    if problems:
        status = 1
        print("%s:" % path)
        for p in problems:
            print("  " + p)
    else:
        print("strict INI reader accepts", path, "(%d objects)" % len(objects))
sys.exit(status)
