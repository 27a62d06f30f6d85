"""pysmi (Debian python3-pysmi) must compile every exported MIB module against
the base modules. Usage: check_mib_pysmi.py <samples folder> <base modules folder>"""
import glob
import os
import shutil
import sys
import tempfile

try:
    from pysmi.codegen.pysnmp import PySnmpCodeGen
    from pysmi.compiler import MibCompiler
    from pysmi.parser.smi import parserFactory
    from pysmi.reader.localfile import FileReader
    from pysmi.searcher.stub import StubSearcher
    from pysmi.writer.callback import CallbackWriter
except ImportError:
    print("SKIP: pysmi (Debian package python3-pysmi) is not installed")
    sys.exit(77)

samples, base = sys.argv[1], sys.argv[2]
if not os.path.isfile(os.path.join(base, "SNMPv2-SMI.txt")):
    print("SKIP: no base SMI modules in %s (set LW_BASE_MIBS)" % base)
    sys.exit(77)
files = sorted(glob.glob(os.path.join(samples, "*.mib")))
if not files:
    print("no .mib files in", samples)
    sys.exit(1)
status = 0
for path in files:
    # The compiler finds a module by its name: every export is "GATEWAY".
    folder = tempfile.mkdtemp()
    try:
        shutil.copy(path, os.path.join(folder, "GATEWAY"))
        compiler = MibCompiler(parserFactory()(), PySnmpCodeGen(), CallbackWriter(lambda *a: None))
        compiler.addSources(FileReader(folder), FileReader(base))
        compiler.addSearchers(StubSearcher(*PySnmpCodeGen.baseMibs))
        result = compiler.compile("GATEWAY", rebuild=True, genTexts=True)
        verdict = result.get("GATEWAY")
        if verdict != "compiled":
            print("pysmi rejects %s: %s %s" % (path, verdict, getattr(verdict, "error", "")))
            status = 1
        else:
            print("pysmi compiles", path)
    finally:
        shutil.rmtree(folder)
sys.exit(status)
