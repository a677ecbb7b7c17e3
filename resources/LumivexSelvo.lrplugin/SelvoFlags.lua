-- The flags file Selvo writes beside a shoot (".lumivex-selvo-flags.txt"), and the photos it marks.
--
-- After a header line starting with "#", each line holds four fields separated by tabs: the flag ("1" pick,
-- "-1" reject, "0" none), the stars (0 to 5), the colour label (empty for none) and the photo's path relative to
-- the folder holding the file, with "/" between folders.

local SelvoFlags = {}

SelvoFlags.fileName = ".lumivex-selvo-flags.txt"

-- The marks of a flags file's text: path → { flag = 1 | -1 | 0, stars = n, label = text }. Lines that do not
-- read are passed over.
function SelvoFlags.parse(text)
	local marks = {}
	for line in string.gmatch(text, "[^\n]+") do
		line = string.gsub(line, "\r$", "")
		if string.sub(line, 1, 1) ~= "#" then
			local flag, stars, label, path = string.match(line, "^(%-?%d+)\t(%d+)\t([^\t]*)\t([^\t]+)$")
			flag = tonumber(flag)
			if flag == 1 or flag == -1 or flag == 0 then
				marks[path] = { flag = flag, stars = tonumber(stars), label = label }
			end
		end
	end
	return marks
end

local function endsWithSeparator(path)
	local last = string.sub(path, -1)
	return last == "/" or last == "\\"
end

-- `path` relative to `folder` with "/" between folders, or nothing when it does not lie inside it.
function SelvoFlags.relative(path, folder)
	local prefixLength = endsWithSeparator(folder) and #folder or #folder + 1
	if #path <= prefixLength or string.sub(path, 1, #folder) ~= folder then
		return nil
	end
	if not endsWithSeparator(folder) and not endsWithSeparator(string.sub(path, 1, prefixLength)) then
		return nil
	end
	return (string.gsub(string.sub(path, prefixLength + 1), "\\", "/"))
end

-- Looks photos up in the flags files above them. `files` reaches the file system:
--   files.parent(path) → the folder holding path, or nil at the top
--   files.child(folder, name) → the path of name inside folder
--   files.read(path) → the whole text of a file, or nil when there is none
function SelvoFlags.finder(files)
	local loaded = {} -- folder → its marks, or false when it holds no flags file

	local function marksIn(folder)
		if loaded[folder] == nil then
			local text = files.read(files.child(folder, SelvoFlags.fileName))
			if text then
				local marks = SelvoFlags.parse(text)
				local caseless = {}
				for path, mark in pairs(marks) do
					caseless[string.lower(path)] = mark
				end
				loaded[folder] = { exact = marks, caseless = caseless }
			else
				loaded[folder] = false
			end
		end
		return loaded[folder]
	end

	-- The mark of the photo at `path`: from the flags file in its folder, or in the nearest folder above it
	-- holding one; nil when that file does not list it, or no folder holds one.
	return function(path)
		local folder = files.parent(path)
		while folder do
			local marks = marksIn(folder)
			if marks then
				local relative = SelvoFlags.relative(path, folder)
				if not relative then
					return nil
				end
				return marks.exact[relative] or marks.caseless[string.lower(relative)]
			end
			local above = files.parent(folder)
			if above == folder then
				return nil
			end
			folder = above
		end
		return nil
	end
end

local function counted(count, noun)
	if count == 1 then
		return "1 " .. noun
	end
	return count .. " " .. noun .. "s"
end

-- What the menu command tells the user after marking `picks` and `rejects` of `selected` photos, of which
-- `unlisted` were in no flags file.
function SelvoFlags.summary(picks, rejects, unlisted, selected)
	if unlisted == selected then
		return "None of the selected photos is listed in a Selvo flags file. In Selvo, hand off with "
			.. "\"Mark picks and rejects for Lightroom\" switched on, then try again."
	end
	local text = "Marked " .. counted(picks, "pick") .. " and " .. counted(rejects, "reject") .. "."
	if unlisted > 0 then
		if unlisted == 1 then
			text = text .. " 1 selected photo isn't listed in a Selvo flags file."
		else
			text = text .. " " .. unlisted .. " selected photos aren't listed in a Selvo flags file."
		end
	end
	return text
end

return SelvoFlags
