-- Lumivex Selvo for Lightroom Classic: turns the picks and rejects that Selvo handed off into Lightroom's flags.
return {
	LrSdkVersion = 6.0,
	LrSdkMinimumVersion = 6.0,
	LrToolkitIdentifier = "com.lumivex.selvo.flags",
	LrPluginName = "Lumivex Selvo",
	LrLibraryMenuItems = {
		{
			title = "Apply Selvo Picks and Rejects",
			file = "ApplyFlags.lua",
			enabledWhen = "photosSelected",
		},
	},
	VERSION = { major = 1, minor = 0, revision = 0, build = 0 },
}
