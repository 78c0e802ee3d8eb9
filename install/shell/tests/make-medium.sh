#!/usr/bin/env bash
# Builds the installation disks of a small PX-4100 release in OUT/DISK1 and OUT/DISK2, as the
# real release was made: INSTALL.EXE and install.ini, ARJ archives packed by `arj a -m1` to
# `-m4`, a stage archive compressed by `mscompress`, a plain file, an outside installer for
# [Extern] and the picture library of the start dialog. The payload (OUT/payload) is
# generated, so every build is the same; the tests compare the installed files with it.
#   make-medium.sh OUT
# Exits 77 when arj or mscompress is missing.
set -euo pipefail
out="$1"
for tool in arj mscompress python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make-medium: $tool is missing" >&2; exit 77; }
done
rm -rf "$out/DISK1" "$out/DISK2" "$out/payload" "$out/DATA.ARJ" "$out/DATA.ARJ_"
mkdir -p "$out/DISK1/EXTERN" "$out/DISK2" "$out/payload"

# The payload: compressible text of fixed sizes (and a 2 MB sample file), the same every time.
python3 - "$out/payload" <<'PY'
import sys, os
words = [b"wave", b"mixer", b"volume", b"line", b"card", b"MIDI", b"\x84rger", b"0x220", b"sample"]
def text(size, seed):
    out = bytearray(); state = seed
    while len(out) < size:
        state = (state * 1103515245 + 12345) & 0xffffffff
        out += words[(state >> 16) % len(words)]
        out += b"\r\n" if (state >> 8) % 9 == 0 else b" "
    return bytes(out[:size])
files = {"README.TXT": (3000, 1), "WAVECARD.DRV": (40000, 2), "MIXER.DLL": (30000, 3),
         "RECORDER.EXE": (60000, 4), "HELP.TXT": (50000, 5), "SAMPLES.DAT": (2000000, 6)}
for name, (size, seed) in files.items():
    open(os.path.join(sys.argv[1], name), "wb").write(text(size, seed))
PY

pack() {  # pack METHOD ARCHIVE FILE...
  local method="$1" archive="$2"
  shift 2
  (cd "$out/payload" && arj a "-m$method" -y "$archive" "$@" >/dev/null)
}
pack 1 "$out/DISK1/DRIVERS.ARJ" WAVECARD.DRV MIXER.DLL
pack 2 "$out/DISK1/TOOLS.ARJ" RECORDER.EXE
pack 3 "$out/DISK2/HELP.ARJ" HELP.TXT
# The samples travel as an ARJ archive compressed once more: it is expanded into the Windows
# directory first and extracted from there.
pack 4 "$out/DATA.ARJ" SAMPLES.DAT
mscompress "$out/DATA.ARJ"
mv "$out/DATA.ARJ_" "$out/DISK2/DATA.ARJ"
rm -f "$out/DATA.ARJ"
cp "$out/payload/README.TXT" "$out/DISK1/README.TXT"

printf 'PXMODULE INSTALL\r\n' >"$out/DISK1/INSTALL.EXE"
printf 'PXMODULE TARVOPIC\r\n' >"$out/DISK1/TARVOPIC.DLL"
printf 'PXMODULE EXTINST\r\n' >"$out/DISK1/EXTERN/EXTINST.EXE"

# The script: English and Deutsch, three packages (two chosen by default), a query option, two
# disks, [Archive] lines of all four kinds, [Extern] and every post-copy section, backups on.
# Both languages hold every key the installer looks up in a language section (the English one
# too, since a key such as "Queryendsession" or "Help: disk" is a name, not a text to show).
cat >"$out/DISK1/install.ini" <<'INI'
[Product Info]
Company=tarvo AG
Package=PX-4100
Version=1.20
Date=Dec 1995
Disks=2
Maindisk=Disk 1
backup=1
bitmap=1
bitmapdll=TARVOPIC.DLL

[Default]
language=English
Packages=0x0003
Board=0x0100

[Language]
English=0x4000
Deutsch=0x8000

[English]
CancelKey=C
Queryendsession=Windows is ending the session. End the installation too?
tarvo AG=tarvo AG
Installation - tarvo AG=Installation - tarvo AG
Installation - tarvo·win=Installation - tarvo·win
tarvo Installation=tarvo Installation
Version 1.20=Version 1.20
PX-4100 sound system=PX-4100 sound system
Installation=Installation
Version=Version
from=from
Dec 1995=Dec 1995
&About ...=&About ...
&Install...=&Install...
&Uninstall...=&Uninstall...
Language selection=Language selection
&Cancel=&Cancel
&Ok=&Ok
OK=OK
&Options...=&Options...
Select software packages...=Select software packages...
MB diskspace required=MB diskspace required
Enter the directories ...=Enter the directories ...
Copy=Copy
to=to
Change disk ...=Change disk ...
Source path=Source path
Please wait, installing files ...=Please wait, installing files ...
0 %=0 %
100 %=100 %
Installation Ok=Installation Ok
Installation Error=Installation Error
Install Error:=Install Error:
Install path error with:=Install path error with:
Install copy error:=Install copy error:
Install Abort:=Install Abort:
Drivers=Drivers
Tools=Tools
Samples=Samples
Sound card drivers=Sound card drivers
Recording tools=Recording tools
Sample library=Sample library
Program directory=Program directory
Sample directory=Sample directory
Help: start: OK=Installs the software
Help: start: cancel=Ends without installing
Help: start: uninstall=Removes an earlier installation
Help: start: language=The language of the installation
Help: start: logo=About the installation
Help: Selection=Choose the packages to install
Help: Selection: Install=Installs the chosen packages
Help: Selection: Cancel=Back to the start
Help: Selection: Options=The directories to install into
Help: Selection: MB=The disk space the chosen packages need
Help: Options: List=The directory to change
Help: Options: Path=Type the directory
Help: Options: OK=Keeps the directories
Help: Options: Cancel=Keeps the directories as they were
Help: disk=Put the disk named above into the drive
Help: disk: name=The disk that is needed
Help: disk: path=Where the disk is read from
Help: disk: OK=Press OK once the disk is in
Help: disk: cancel=Stops the installation
Help: install progress=Installing; Esc stops

[Deutsch]
CancelKey=A
Queryendsession=Windows wird beendet. Die Installation auch beenden?
tarvo AG=tarvo AG
Installation - tarvo AG=Installation - tarvo AG
Installation - tarvo·win=Installation - tarvo·win
tarvo Installation=tarvo Installation
Version 1.20=Version 1.20
PX-4100 sound system=PX-4100 Soundsystem
Installation=Installation
Version=Version
from=vom
Dec 1995=Dez. 1995
&About ...=\xDC&ber ...
&Install...=&Installieren...
&Uninstall...=&Deinstallieren...
Language selection=Sprache
&Cancel=&Abbrechen
&Ok=&Ok
OK=OK
&Options...=&Optionen...
Select software packages...=Software-Pakete w\xE4hlen...
MB diskspace required=MB Speicherplatz ben\xF6tigt
Enter the directories ...=Verzeichnisse eingeben ...
Copy=Kopiere
to=nach
Change disk ...=Diskette wechseln ...
Source path=Quellpfad
Please wait, installing files ...=Bitte warten, Dateien werden installiert ...
0 %=0 %
100 %=100 %
Installation Ok=Installation erfolgreich
Installation Error=Installation fehlgeschlagen
Install Error:=Installationsfehler:
Install path error with:=Pfadfehler bei:
Install copy error:=Kopierfehler bei:
Install Abort:=Installation abbrechen?
Drivers=Treiber
Tools=Programme
Samples=Kl\xE4nge
Sound card drivers=Soundkarten-Treiber
Recording tools=Aufnahmeprogramme
Sample library=Klangbibliothek
Program directory=Programmverzeichnis
Sample directory=Klangverzeichnis
Help: start: OK=Installiert die Software
Help: start: cancel=Beendet ohne zu installieren
Help: start: uninstall=Entfernt eine fr\xFChere Installation
Help: start: language=Die Sprache der Installation
Help: start: logo=\xDCber die Installation
Help: Selection=Pakete zum Installieren w\xE4hlen
Help: Selection: Install=Installiert die gew\xE4hlten Pakete
Help: Selection: Cancel=Zur\xFCck zum Anfang
Help: Selection: Options=Die Verzeichnisse der Installation
Help: Selection: MB=Der Platz, den die gew\xE4hlten Pakete brauchen
Help: Options: List=Das zu \xE4ndernde Verzeichnis
Help: Options: Path=Verzeichnis eingeben
Help: Options: OK=\xDCbernimmt die Verzeichnisse
Help: Options: Cancel=L\xE4sst die Verzeichnisse wie sie waren
Help: disk=Die oben genannte Diskette einlegen
Help: disk: name=Die ben\xF6tigte Diskette
Help: disk: path=Woher die Diskette gelesen wird
Help: disk: OK=OK, sobald die Diskette eingelegt ist
Help: disk: cancel=Bricht die Installation ab
Help: install progress=Installation l\xE4uft; Esc bricht ab

[Settings]
Windows31Packages=Packages
Windows95Packages=Packages

[Packages]
Drivers=0x0001,1.20,Sound card drivers
Tools=0x0002,1.20,Recording tools
Samples=0x0004,1.00,Sample library

[Install Options]
0xFFFF=main,Program directory,default,C:\PX4100
0xFFFF=data,Sample directory,query,C:\PX4100\SAMPLES

[Disks]
Disk 1=PX-4100 Disk 1,DISK
Disk 2=PX-4100 Disk 2\nHelp and samples\nPut it into drive A:,DISK

[Archive]
0xC107=Disk 1,,,main,,0
0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,3000
0xC101=Disk 1,DRIVERS.ARJ,WAVECARD.DRV,main,WAVECARD.DRV,40000
0xC101=Disk 1,DRIVERS.ARJ,MIXER.DLL,main,MIXER.DLL,30000
0xC102=Disk 1,TOOLS.ARJ,RECORDER.EXE,main,RECORDER.EXE,60000
0xC102=Disk 2,HELP.ARJ,HELP.TXT,main,HELP.TXT,50000
0xC104=Disk 2,,,data,,0
0xC104=Disk 2,DATA.ARJ,,,,0
0xC104=TEMP,DATA.ARJ,SAMPLES.DAT,data,SAMPLES.DAT,2000000

[Extern]
0xC101=Disk 1,EXTERN\EXTINST.EXE,1000

[Write inifiles]
0xC101=Drivers,Path,$PATH.main$,main,PX4100.INI
0xC101=Drivers,Language,$LANGUAGE$,main,PX4100.INI
0xC102=Tools,Recorder,$PATH.main$\RECORDER.EXE,main,PX4100.INI

[load entries]
0xC101=windows,load,main,MIXER.EXE,SET

[Write Strings]
0xC101=NULL,SET PX4100=,SET PX4100=$PATH.main$,,C:\AUTOEXEC.BAT,main,AUTOEXEC.OLD,

[Delete files]
0xC101=main,OLDDRV.TXT

[Program Groups]
0xC101=PX-4100,,,,
0xC101=PX-4100,Recorder,main,RECORDER.EXE,0
0xC102=PX-4100,Read me,main,README.TXT,1

[Run]
0xC101=main,EXTINST.EXE,/run
INI
# The script's umlauts are Windows-1252 bytes.
python3 - "$out/DISK1/install.ini" <<'PY'
import sys
path = sys.argv[1]
text = open(path, "rb").read()
for escape in (b"\\xE4", b"\\xF6", b"\\xFC", b"\\xDC"):
    text = text.replace(escape, bytes([int(escape[2:], 16)]))
text = text.replace("·".encode(), b"\xb7")
text = text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
open(path, "wb").write(text)
PY
