# The minion wave's fixture documents, shared by the runs that play them: a phase script of five patterns whose
# first holds an attack step, a wave step and an attack step (WAVE_FIRST set: the wave first), the rest attack
# steps, in $work/wave_phases.xml; and the
# game's unit table (CONFIG/wave_script.xml) with one level of WAVE_SECONDS (the drops' speeds raised to 2500 and the
# heavy drop's hold 0, so each falls in a few frames and goes at once; no trap spawner) and one group of every
# pattern on the template WAVE_TEMPLATE (DropRain), in $work/wave_script.xml.
# wave_fixture_documents CONFIG
wave_fixture_documents() {
    local config="$1"
    local first='<s phase="attack"/><s phase="wave"/><s phase="attack"/>'
    [ -n "${WAVE_FIRST:-}" ] && first='<s phase="wave"/><s phase="attack"/>'
    printf '<script start="0"><p id="0">%s</p>%s</script>\n' "$first" \
        "$(for i in 1 2 3 4; do printf '<p id="%s"><s phase="attack"/></p>' "$i"; done)" >"$work/wave_phases.xml"
    python3 - "$config/wave_script.xml" "$work/wave_script.xml" "${WAVE_SECONDS:-5}" "${WAVE_TEMPLATE:-DropRain}" <<'PY' ||
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
for old in (root.find("levels"), root.find("groups")):
    root.remove(old)
root.append(ET.fromstring(f'''<levels>
  <level id="0" duration="{sys.argv[3]}">
    <units><DropStay speed="2500" delay="0"/><DropFall speed="2500"/></units>
    <spawn value="0"/>
  </level>
</levels>'''))
root.append(ET.fromstring(f'<groups><group level="-1" template="{sys.argv[4]}"/></groups>'))
tree.write(sys.argv[2])
PY
        fail "no fixture wave document"
}
