# The lucide icons compiled into the application: file names without ".svg" from
# third_party/lucide/icons (fetched by scripts/setup.sh). Add a name here to use the icon.
set(KAVREN_ICONS
  camera
  circle-alert
  clock
  database
  external-link
  eye
  file-image
  folder
  images
  layout-dashboard
  menu
  monitor
  moon
  refresh-cw
  scan-search
  settings
  shield-check
  sun
  trash-2
  triangle-alert
  x
)
