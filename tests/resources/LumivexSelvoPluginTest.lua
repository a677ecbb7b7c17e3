-- Tests of the Lightroom Classic plug-in under plain Lua 5.1, with Lightroom's modules stubbed.
-- Run: lua5.1 LumivexSelvoPluginTest.lua <folder of LumivexSelvo.lrplugin>

local pluginFolder = assert(arg[1], "usage: lua5.1 LumivexSelvoPluginTest.lua <plug-in folder>")
package.path = pluginFolder .. "/?.lua;" .. package.path

local failures = 0
local function check(condition, message)
	if not condition then
		failures = failures + 1
		io.stderr:write("FAILED: " .. message .. "\n" .. debug.traceback() .. "\n")
	end
end
local function equal(actual, expected, message)
	check(actual == expected, message .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
end

local SelvoFlags = require "SelvoFlags"

-- The flags file as the hand-off writes it, and lines of other tools or damage.
do
	local marks = SelvoFlags.parse(
		"# Lumivex Selvo picks and rejects, for the Lightroom Classic plug-in. Safe to delete.\n"
			.. "1\t3\tRed\tDay 1/IMG_0042.CR3\n"
			.. "-1\t0\t\tIMG_0043.JPG\r\n"
			.. "0\t0\tPurple\tIMG 7.heic\n"
			.. "\n"
			.. "2\t0\t\tunknown flag.CR3\n"
			.. "1\tthree\t\tbad stars.CR3\n"
			.. "1\t3\tRed\n"
			.. "-1\t0\t\tlast line without a line feed.NEF"
	)
	equal(marks["Day 1/IMG_0042.CR3"].flag, 1, "a pick")
	equal(marks["Day 1/IMG_0042.CR3"].stars, 3, "its stars")
	equal(marks["Day 1/IMG_0042.CR3"].label, "Red", "its label")
	equal(marks["IMG_0043.JPG"].flag, -1, "a reject, carriage return dropped")
	equal(marks["IMG 7.heic"].flag, 0, "a label only")
	equal(marks["unknown flag.CR3"], nil, "an unknown flag is passed over")
	equal(marks["bad stars.CR3"], nil, "stars that are no number")
	equal(marks["last line without a line feed.NEF"].flag, -1, "the last line")
	local count = 0
	for _ in pairs(marks) do
		count = count + 1
	end
	equal(count, 4, "lines read")
end

do
	equal(SelvoFlags.relative("/Shoot/Day 1/IMG_1.CR3", "/Shoot"), "Day 1/IMG_1.CR3", "below a folder")
	equal(SelvoFlags.relative("/Shoot/IMG_1.CR3", "/Shoot/"), "IMG_1.CR3", "a folder ending in a separator")
	equal(SelvoFlags.relative("C:\\Shoot\\Day 1\\IMG_1.CR3", "C:\\Shoot"), "Day 1/IMG_1.CR3", "Windows paths")
	equal(SelvoFlags.relative("/Shoot 2/IMG_1.CR3", "/Shoot"), nil, "a folder that only begins alike")
	equal(SelvoFlags.relative("/Shoot", "/Shoot"), nil, "the folder itself")
end

-- A file system of a few files, with POSIX paths.
local function fakeFiles(contents)
	local reads = 0
	local files = {
		parent = function(path)
			local parent = string.match(path, "^(.*)/[^/]+$")
			if parent == "" then
				return "/"
			end
			return parent
		end,
		child = function(folder, name)
			if string.sub(folder, -1) == "/" then
				return folder .. name
			end
			return folder .. "/" .. name
		end,
		read = function(path)
			reads = reads + 1
			return contents[path]
		end,
	}
	return files, function()
		return reads
	end
end

local header = "# Lumivex Selvo picks and rejects, for the Lightroom Classic plug-in. Safe to delete.\n"

do
	local files, reads = fakeFiles({
		["/Shoot/.lumivex-selvo-flags.txt"] = header .. "1\t0\t\tDay 1/IMG_1.CR3\n-1\t0\t\tIMG_2.jpg\n",
		["/Shoot/Day 2/.lumivex-selvo-flags.txt"] = header .. "-1\t0\t\tIMG_3.CR3\n",
	})
	local markOf = SelvoFlags.finder(files)
	equal(markOf("/Shoot/Day 1/IMG_1.CR3").flag, 1, "found in the folder above")
	equal(markOf("/Shoot/IMG_2.JPG").flag, -1, "letter case of another file system")
	equal(markOf("/Shoot/Day 2/IMG_3.CR3").flag, -1, "the nearest flags file")
	equal(markOf("/Shoot/Day 2/IMG_1.CR3"), nil, "the nearest flags file is the one asked")
	equal(markOf("/Elsewhere/IMG_1.CR3"), nil, "no flags file above")
	local before = reads()
	markOf("/Shoot/Day 1/IMG_1.CR3")
	equal(reads(), before, "each flags file is read once")
end

do
	equal(SelvoFlags.summary(2, 1, 0, 3), "Marked 2 picks and 1 reject.", "summary")
	equal(SelvoFlags.summary(1, 0, 1, 2),
		"Marked 1 pick and 0 rejects. 1 selected photo isn't listed in a Selvo flags file.", "one unlisted")
	equal(SelvoFlags.summary(0, 0, 3, 4),
		"Marked 0 picks and 0 rejects. 3 selected photos aren't listed in a Selvo flags file.", "unlisted photos")
	check(string.find(SelvoFlags.summary(0, 0, 2, 2), "None of the selected photos", 1, true), "nothing listed")
end

-- The menu command end to end, against stubbed Lightroom modules.
do
	local contents = {
		["/Shoot/.lumivex-selvo-flags.txt"] = header .. "1\t3\tRed\tIMG_1.CR3\n-1\t0\t\tIMG_2.CR3\n0\t4\t\tIMG_3.CR3\n",
	}
	local function photo(path, status)
		local p = { path = path, pickStatus = status, writes = 0 }
		function p:getRawMetadata(key)
			return self[key]
		end
		function p:setRawMetadata(key, value)
			check(self.writing, "metadata is set only with write access")
			check(key == "pickStatus", "only the flag is set, not " .. tostring(key))
			self[key] = value
			self.writes = self.writes + 1
		end
		return p
	end
	local photos = {
		photo("/Shoot/IMG_1.CR3", 0),
		photo("/Shoot/IMG_2.CR3", 1),
		photo("/Shoot/IMG_3.CR3", -1),
		photo("/Other/IMG_4.CR3", 0),
	}
	local catalog = {}
	function catalog:getTargetPhotos()
		return photos
	end
	function catalog:withWriteAccessDo(name, action)
		equal(name, "Apply Selvo Picks and Rejects", "the undo step's name")
		for _, p in ipairs(photos) do
			p.writing = true
		end
		action()
		for _, p in ipairs(photos) do
			p.writing = false
		end
	end
	local shown = {}
	local modules = {
		LrApplication = {
			activeCatalog = function()
				return catalog
			end,
		},
		LrDialogs = {
			message = function(title, text, style)
				shown = { title = title, text = text, style = style }
			end,
		},
		LrFileUtils = {
			exists = function(path)
				return contents[path] and "file" or false
			end,
			readFile = function(path)
				return contents[path]
			end,
		},
		LrPathUtils = {
			parent = function(path)
				local parent = string.match(path, "^(.*)/[^/]+$")
				if parent == "" then
					return nil
				end
				return parent
			end,
			child = function(folder, name)
				return folder .. "/" .. name
			end,
		},
		LrTasks = {
			startAsyncTask = function(task)
				task()
			end,
		},
	}
	_G.import = function(name)
		return assert(modules[name], "no stub for " .. name)
	end

	dofile(pluginFolder .. "/ApplyFlags.lua")

	equal(photos[1].pickStatus, 1, "picked")
	equal(photos[2].pickStatus, -1, "rejected")
	equal(photos[3].pickStatus, -1, "a photo Selvo left unflagged keeps Lightroom's flag")
	equal(photos[3].writes, 0, "and is not written")
	equal(photos[4].writes, 0, "a photo in no flags file is not written")
	equal(shown.title, "Apply Selvo Picks and Rejects", "the message's title")
	equal(shown.text, "Marked 1 pick and 1 reject. 1 selected photo isn't listed in a Selvo flags file.", "the message")
end

-- The plug-in's description as Lightroom reads it.
do
	local info = dofile(pluginFolder .. "/Info.lua")
	equal(info.LrLibraryMenuItems[1].title, "Apply Selvo Picks and Rejects", "the menu item")
	equal(info.LrLibraryMenuItems[1].file, "ApplyFlags.lua", "its script")
	check(info.LrToolkitIdentifier ~= nil and info.LrSdkVersion ~= nil, "identifier and SDK version")
end

if failures > 0 then
	io.stderr:write(failures .. " check(s) failed\n")
	os.exit(1)
end
print("all plug-in checks passed")
