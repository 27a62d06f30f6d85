"""Every exported XML file must be well-formed for two XML parsers (expat
through ElementTree, and xml.dom.minidom). Usage: check_xml.py <samples folder>"""
import glob
import os
import sys
import xml.dom.minidom
import xml.etree.ElementTree as ET

samples = sys.argv[1]
files = sorted(glob.glob(os.path.join(samples, "gsdml_*.xml")))
if not files:
    print("no GSDML files in", samples)
    sys.exit(1)
status = 0
for path in files:
    try:
        root = ET.parse(path).getroot()
        xml.dom.minidom.parse(path)
        ns = "{http://www.profibus.com/GSDML/2003/11/DeviceProfile}"
        dap = root.find(".//%sDeviceAccessPointItem" % ns)
        print("XML parsers accept %s (station name %r)" % (path, dap.get("DNS_CompatibleName")))
    except Exception as e:
        print("XML parser rejects %s: %s" % (path, e))
        status = 1
sys.exit(status)
