# The attack phase's fixture documents, shared by the runs that play them: a phase script of five attack patterns
# (the fight in the first) in $work/phase_script.xml and the game's unit table (CONFIG/attack_script.xml) with one
# level and one group of two walker steps in $work/attack_script.xml.
# attack_fixture_documents CONFIG
attack_fixture_documents() {
    local config="$1"
cat >"$work/phase_script.xml" <<'XML'
<script start="0">
  <p id="0"><s phase="attack"/></p>
  <p id="1"><s phase="attack"/></p>
  <p id="2"><s phase="attack"/></p>
  <p id="3"><s phase="attack"/></p>
  <p id="4"><s phase="attack"/></p>
</script>
XML
# The game's unit table with one level and one group of the fixture's.
python3 - "$config/attack_script.xml" "$work/attack_script.xml" <<'PY' || fail "no fixture attack document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
for old in (root.find("levels"), root.find("groups")):
    root.remove(old)
root.append(ET.fromstring('''<levels attack="true">
  <level id="0" step_pause="1.2" group_pause="1.5" energy="100" clock="40" group_end_hits="false" cue="false"
         cue_value="1">
    <follows><Timed time="3" style="Steady" speed="40" keep="false"/></follows>
    <units/>
    <spawn value="0"/>
  </level>
</levels>'''))
root.append(ET.fromstring('''<groups>
  <group id="0" prompted="false" random="false">
    <step kind="WalkerOne" move="Height40"/>
    <step kind="WalkerBoth" move="Height70"/>
  </group>
</groups>'''))
tree.write(sys.argv[2])
PY
}
