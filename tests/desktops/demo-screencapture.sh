#!/bin/sh
# Stands in for the platform's screen-capture tool on the demo desktop. Called as the helper
# calls the real one (screencapture -x -l WINDOW FILE), it writes a 160x100 PNG picture of an
# editor window to FILE, whatever the window.
set -eu
if [ "$#" -ne 4 ] || [ "$1" != -x ] || [ "$2" != -l ]; then exit 2; fi
printf '%s' 'iVBORw0KGgoAAAANSUhEUgAAAKAAAABkCAMAAAA2aMu9AAAAGFBMVEX////e3t54eHj/X1f+vC4oyECWlpYAev+Uj6oSAAAAtUlEQVR42u3WQQqDMBAF0Ogk7f1vXLKQuBFKi2Qk769ENw9k5k/Zk6fsW+oALgWM0/t6em45gNFz8HoOXk8CYMQQ1jqErc0VPgYYMYS1DmFrk4V+8TpTnH8PqjrAacD0F3VJHUDAPMD3Zb77DggICAi4OlAXAwICAr4mBRDQFAMCapIbVw7gUkBTDAioSf44TAEBTTEgoCa5ZyUBLgU0xYCAmuTnsxQQ0BQDAgICAgICXgKT5wO5OVQEaZXVRQAAAABJRU5ErkJggg==' | base64 -d >"$4"
