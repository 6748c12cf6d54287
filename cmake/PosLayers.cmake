# The layers of the terminal, lowest first. A library of one layer may link only libraries of its
# own layer or of the layers before it; src/ and tests/ both walk this list.
set(POS_LAYERS
  platform
  core
  l10n
  util
  theme
  observability
  models
  domain
  offline
  services
  data
  application
  background
  printing
  devices
  widgets
  screens
  app)
