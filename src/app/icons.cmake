# The lucide icons compiled into the application: file names without ".svg" from
# third_party/lucide/icons (fetched by scripts/setup.sh). Add a name here to use the icon.
set(KAVREN_ICONS
  camera
  circle-alert
  database
  file-image
  folder
  images
  layout-dashboard
  menu
  scan-search
  settings
  triangle-alert
  x
)
