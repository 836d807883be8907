#!/usr/bin/env bash
# Installs and builds (as setup.sh), creates the embedded demo databases when
# they are missing, then starts qvhost on them.
#   QV_DEMO_DIR              where the demo databases live (default: build/demo)
#   QV_DEMO_ADMIN_PASSWORD   password of the demo login "admin" (default: admin)
#   QV_DEMO_OPERATOR_PASSWORD password of the demo login "operator" (default: operator)
# The passwords are read only when the databases are created.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

bin="$root/build/bin"
dir=${QV_DEMO_DIR:-$root/build/demo}
mkdir -p "$dir"
if [ ! -f "$dir/service.db" ] || [ ! -f "$dir/frwd.db" ]; then
  "$bin/qvdemodb" "$dir"
fi

config="$dir/qvdemo.xml"
# The folder goes into an attribute: escape what XML would take for markup.
xmldir=$(printf '%s' "$dir" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g')
cat > "$config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<applicationSetting title="Документооборот (демонстрационная база)">
  <users names="operator#admin" integratedSecurity="false"/>
  <dataModel source="sql"/>
  <dataSourses>
    <embedded default="true" gate="embedded" serviceDb="service" dataDir="$xmldir" catalogs="service;frwd"/>
  </dataSourses>
  <dbGates>
    <gate gateName="embedded" gateGuid="{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}" libName="qv_sqlitegate.so" allowIntegratedSecurity="false"/>
  </dbGates>
</applicationSetting>
XML
exec "$bin/qvhost" "$config"
