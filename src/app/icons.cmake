# The lucide icons compiled into the application: file names without ".svg" from
# third_party/lucide/icons (fetched by scripts/setup.sh). Add a name here to use the icon.
set(KAVREN_ICONS
  camera
  chevron-left
  chevron-right
  circle-alert
  circle-check
  database
  external-link
  file-image
  folder
  folder-plus
  image
  images
  layout-dashboard
  lightbulb
  menu
  pause
  play
  refresh-cw
  scan-search
  search
  settings
  trash-2
  triangle-alert
  x
)
